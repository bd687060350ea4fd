// The slice records, the methods without interslice forces (Ordinary, Bishop, Janbu) and the method driver.
#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/geometry_region.h"
#include "tests/engine/test_core_slope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace slope_stability;
using test_slope::kPi;

double rad(double degrees) {
    return degrees * kPi / 180.0;
}

// One slice of a circle of radius R about a centre above it; its weight acts at its middle.
Slice circle_slice(double W, double alpha_deg, double beta, double c, double phi_deg, double u, double R) {
    Slice s;
    s.weight = W;
    s.alpha = rad(alpha_deg);
    s.base_length = beta;
    s.fill_b_from_beta();
    s.cohesion = c;
    s.phi = rad(phi_deg);
    s.pore_pressure = u;
    s.shear_arm = R;
    s.weight_arm = R * std::sin(s.alpha);
    s.circular = true;
    return s;
}

// Expects a GLENoSolution with this code whose message starts with prefix.
template <typename Call> void expect_refusal(Call call, GLERefusal code, const std::string &prefix) {
    try {
        call();
        ADD_FAILURE() << "no refusal";
    } catch (const GLENoSolution &e) {
        EXPECT_EQ(gle_refusal_name(e.refusal), std::string(gle_refusal_name(code))) << e.what();
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
    }
}

// ---- Records ----

TEST(CoreRecords, RefusalNamesAndOutOfRangeCodes) {
    const char *names[] = {"NoBracket",  "NoEvaluation", "NoVerifiedRoot",    "Inadmissible",
                           "NetDriving", "Resistance",   "NegligibleDriving", "StartDependent"};
    for (int code = 0; code < 8; ++code)
        EXPECT_STREQ(gle_refusal_name(static_cast<GLERefusal>(code)), names[code]);
    EXPECT_STREQ(gle_refusal_name(static_cast<GLERefusal>(8)), "?");
    EXPECT_STREQ(gle_refusal_name(static_cast<GLERefusal>(-1)), "?");
}

TEST(CoreRecords, IntersliceFunctions) {
    EXPECT_DOUBLE_EQ(f_trapezoidal(0.1, 0.2), 0.5);
    EXPECT_DOUBLE_EQ(f_trapezoidal(0.95, 0.2), 0.25);
    EXPECT_DOUBLE_EQ(f_trapezoidal(0.5, 0.2), 1.0);
    // w = 0.5 is a triangle peaking at the middle.
    EXPECT_DOUBLE_EQ(f_trapezoidal(0.25, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(f_trapezoidal(0.5, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(f_trapezoidal(0.75, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(f_constant(0.3), 1.0);
    EXPECT_NEAR(f_half_sine(0.5), 1.0, 1e-15);
    EXPECT_NEAR(f_half_sine(1.0), 0.0, 1e-15);
}

TEST(CoreRecords, DefaultsOfResultAndOptions) {
    const MethodResult fresh;
    EXPECT_TRUE(fresh.name.empty());
    EXPECT_EQ(fresh.fs, 0.0);
    EXPECT_FALSE(fresh.lambda || fresh.janbu_f0 || fresh.uncorrected_fs || fresh.note || fresh.refusal);
    const AnalyzeOptions options;
    EXPECT_FALSE(options.interslice_function);
    EXPECT_EQ(options.janbu_soil_type, JanbuSoilType::CohesionAndFriction);
    EXPECT_TRUE(options.janbu_corrected);
    EXPECT_EQ(options.interslice_scheme, IntersliceScheme::SolvedFarShear);
    EXPECT_EQ(options.m_alpha_floor, 0.0);
    EXPECT_EQ(options.lambda_tolerance, 1e-5);
}

TEST(CoreRecords, LiveLoadOverlapWithEndsInEitherOrder) {
    const std::vector<LiveLoad> forward{{2.0, 6.0, 10.0}};
    const std::vector<LiveLoad> backward{{6.0, 2.0, 10.0}};
    EXPECT_DOUBLE_EQ(live_load_force_for_slice(forward, 5.0, 8.0), 10.0);
    EXPECT_DOUBLE_EQ(live_load_force_for_slice(backward, 5.0, 8.0), 10.0);
    EXPECT_DOUBLE_EQ(live_load_force_for_slice(forward, 7.0, 9.0), 0.0);
    EXPECT_DOUBLE_EQ(live_load_force_for_slice({{3.0, 3.0, 10.0}}, 0.0, 9.0), 0.0);
}

// ---- Base normal force ----

TEST(CoreNormalForce, MatchesVerticalEquilibriumOfTheSlice) {
    Slice s = circle_slice(120.0, 35.0, 2.5, 12.0, 30.0, 15.0, 10.0);
    s.surface_load = 20.0;
    s.load_angle = rad(80.0);
    s.reinforcement_force = 30.0;
    s.reinforcement_angle = rad(20.0);
    const double F = 1.4;
    const double kv = 0.05;
    const double N = compute_N(s, F, 7.0, 11.0, 0.3, kv, 0.0);
    // Vertical balance: N cos a + S sin a = W (1 + kv) + Q sin w - T sin t + X_R - X_L with S mobilised at F.
    const double S = (s.cohesion * s.base_length + (N - s.pore_pressure * s.base_length) * std::tan(s.phi)) / F;
    const double vertical = s.weight * (1.0 + kv) + s.surface_load * std::sin(s.load_angle) -
                            s.reinforcement_force * std::sin(s.reinforcement_angle) + 11.0 - 7.0;
    EXPECT_NEAR(N * std::cos(s.alpha) + S * std::sin(s.alpha), vertical, 1e-9);
    // kh takes no part in it.
    EXPECT_EQ(N, compute_N(s, F, 7.0, 11.0, 0.0, kv, 0.0));
}

TEST(CoreNormalForce, FloorKeepsTheSignOfMAlpha) {
    // m_alpha = cos a + sin a tan phi / F = -0.05 for this uphill base.
    Slice s = circle_slice(100.0, -80.0, 1.0, 0.0, 45.0, 0.0, 10.0);
    const double F = -std::sin(s.alpha) / (std::cos(s.alpha) + 0.05);
    const double m_alpha = std::cos(s.alpha) + std::sin(s.alpha) / F;
    ASSERT_NEAR(m_alpha, -0.05, 1e-12);
    EXPECT_NEAR(compute_N(s, F, 0.0, 0.0, 0.0, 0.0, 0.2), 100.0 / -0.2, 1e-9);
    EXPECT_NEAR(compute_N(s, F, 0.0, 0.0, 0.0, 0.0, 0.0), 100.0 / m_alpha, 1e-6);
}

TEST(CoreNormalForce, RefusesMAlphaNearZero) {
    Slice s = circle_slice(100.0, -45.0, 1.0, 0.0, 45.0, 0.0, 10.0); // m_alpha = cos 45 (1 - 1/F)
    try {
        compute_N(s, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        FAIL() << "no error";
    } catch (const std::domain_error &e) {
        EXPECT_EQ(std::string(e.what()).rfind("m_alpha denominator ~ 0: slice base too steep for this F", 0), 0u);
    }
}

// ---- Ordinary, Bishop and Janbu against hand calculation ----

struct HandCase {
    const char *name;
    double W, alpha_deg, beta, c, phi_deg, u, kh, half_height;
};

class CoreHandCalculation : public ::testing::TestWithParam<HandCase> {};

// A single slice on a circle of radius 10 is a block on an incline: each method has a closed form.
TEST_P(CoreHandCalculation, SingleSliceMatchesClosedForms) {
    const HandCase &h = GetParam();
    const double R = 10.0;
    Slice s = circle_slice(h.W, h.alpha_deg, h.beta, h.c, h.phi_deg, h.u, R);
    s.half_height = h.half_height;
    const double a = s.alpha;
    const double t = std::tan(s.phi);
    const double b = s.width;
    const double x = s.weight_arm;
    const double e = R * std::cos(a) - h.half_height;

    // Ordinary: N' = W cos a - kh W sin a - u beta cos^2 a, moments about the centre.
    const double n_ordinary = h.W * std::cos(a) - h.kh * h.W * std::sin(a) - h.u * h.beta * std::cos(a) * std::cos(a);
    const double ordinary = (h.c * h.beta + n_ordinary * t) * R / (h.W * x + h.kh * h.W * e);
    // Bishop: F m_alpha D = num R with m_alpha = cos a + sin a tan phi / F, solved for F.
    const double D = h.W * x + h.kh * h.W * e;
    const double num = h.c * b + (h.W - h.u * b) * t;
    const double bishop = (num * R - std::sin(a) * t * D) / (std::cos(a) * D);
    // Janbu: both force balances of the block give N = W cos a - kh W sin a, S = W sin a + kh W cos a.
    const double n_janbu = h.W * std::cos(a) - h.kh * h.W * std::sin(a);
    const double janbu = (h.c * h.beta + (n_janbu - h.u * h.beta) * t) / (h.W * std::sin(a) + h.kh * h.W * std::cos(a));

    AnalyzeOptions options;
    options.kh = h.kh;
    const std::vector<Slice> slices{s};
    EXPECT_NEAR(analyze_slope(slices, Method::fellenius, options).fs, ordinary, 1e-9);
    EXPECT_NEAR(analyze_slope(slices, Method::bishop, options).fs, bishop, 1e-5);
    const MethodResult j = analyze_slope(slices, Method::janbu, options);
    EXPECT_NEAR(j.fs, janbu, 1e-5);
    EXPECT_EQ(j.janbu_f0, 1.0); // one slice: no correction
    if (h.c == 0.0 && h.u == 0.0 && h.kh == 0.0) {
        const double expected = std::tan(s.phi) / std::tan(a);
        EXPECT_NEAR(ordinary, expected, 1e-12);
        EXPECT_NEAR(bishop, expected, 1e-12);
        EXPECT_NEAR(janbu, expected, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CoreHandCalculation,
                         ::testing::Values(HandCase{"FrictionOnly", 100.0, 30.0, 2.0, 0.0, 30.0, 0.0, 0.0, 1.0},
                                           HandCase{"SteepFriction", 150.0, 25.0, 3.0, 0.0, 35.0, 0.0, 0.0, 1.0},
                                           HandCase{"CohesionAndPorePressure", 100.0, 30.0, 2.0, 10.0, 30.0, 20.0, 0.0,
                                                    1.0},
                                           HandCase{"Seismic", 180.0, 28.0, 2.5, 6.0, 32.0, 12.0, 0.15, 1.2}),
                         [](const ::testing::TestParamInfo<HandCase> &info) { return std::string(info.param.name); });

TEST(CoreOrdinary, ExtraForcesActOnlyThere) {
    Slice s = circle_slice(100.0, 30.0, 2.0, 0.0, 30.0, 0.0, 10.0);
    Slice loaded = s;
    loaded.extra_vertical_force = 20.0;
    loaded.extra_horizontal_force = 10.0;
    const AnalyzeOptions options;
    // V = 120 and H = -10 in the normal force; the driving moment is the weight's alone.
    const double n_prime = 120.0 * std::cos(s.alpha) + 10.0 * std::sin(s.alpha);
    EXPECT_NEAR(analyze_slope({loaded}, Method::fellenius, options).fs,
                n_prime * std::tan(s.phi) / (100.0 * std::sin(s.alpha)), 1e-12);
    EXPECT_EQ(analyze_slope({loaded}, Method::bishop, options).fs, analyze_slope({s}, Method::bishop, options).fs);
}

TEST(CoreBishop, SliceTermsAddUpToTheConvergedF) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 24);
    const double F = bishop_simplified_FS(slices, 0.1, 0.0, 1.5, 1e-9, 200);
    double resisting = 0.0;
    double driving = 0.0;
    for (const Slice &s : slices) {
        const BishopSliceTerms t = bishop_slice_term(s, 0.1, 0.0, F);
        resisting += t.resisting_moment + t.reinforcement_fos_moment;
        driving += t.driving_moment;
    }
    EXPECT_NEAR(resisting / driving, F, 1e-8);
}

// ---- Janbu correction ----

// d and L of a circle's chord between the points where it meets the ground.
double circle_f0(double xc, double yc, double R, double b1) {
    const std::vector<Slice> fine = test_slope::circle_slices(xc, yc, R, 2);
    const double x1 = xc - fine.front().weight_arm - fine.front().width / 2.0;
    const double x2 = xc - fine.back().weight_arm + fine.back().width / 2.0;
    const auto arc = [&](double x) { return yc - std::sqrt(R * R - (x - xc) * (x - xc)); };
    const double dx = x2 - x1;
    const double dy = arc(x2) - arc(x1);
    const double L = std::hypot(dx, dy);
    const double centre_to_chord = std::fabs((xc - x1) * dy - (yc - arc(x1)) * dx) / L;
    const double r = (R - centre_to_chord) / L;
    return 1.0 + b1 * (r - 1.4 * r * r);
}

TEST(CoreJanbuCorrection, DoesNotDependOnTheNumberOfSlices) {
    const double expected = circle_f0(14.0, 26.0, 25.0, 0.5);
    const double coarse =
        janbu_correction_factor(test_slope::circle_slices(14.0, 26.0, 25.0, 8), JanbuSoilType::CohesionAndFriction);
    const double fine =
        janbu_correction_factor(test_slope::circle_slices(14.0, 26.0, 25.0, 80), JanbuSoilType::CohesionAndFriction);
    EXPECT_GT(expected, 1.03); // a real correction, not the fallback of 1
    EXPECT_NEAR(fine, expected, 1e-4);
    EXPECT_NEAR(coarse, expected, 1e-3);
    EXPECT_NEAR(coarse, fine, 1e-3);
}

TEST(CoreJanbuCorrection, SoilTypePicksB1AndOneSliceGivesOne) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 40);
    const double b1_half = janbu_correction_factor(slices, JanbuSoilType::CohesionAndFriction) - 1.0;
    EXPECT_NEAR(janbu_correction_factor(slices, JanbuSoilType::CohesionOnly) - 1.0, b1_half * 0.69 / 0.50, 1e-12);
    EXPECT_NEAR(janbu_correction_factor(slices, JanbuSoilType::FrictionOnly) - 1.0, b1_half * 0.31 / 0.50, 1e-12);
    EXPECT_EQ(janbu_correction_factor({slices[10]}, JanbuSoilType::CohesionOnly), 1.0);
    EXPECT_EQ(janbu_correction_factor({}, JanbuSoilType::CohesionOnly), 1.0);
    std::vector<Slice> stacked(3, slices[10]);
    EXPECT_EQ(janbu_correction_factor(stacked, JanbuSoilType::CohesionOnly), 1.0);
}

// A V-shaped polyline from the crest down to 3 m below the toe's level and back up the face.
std::vector<Slice> v_shaped_surface() {
    return test_slope::polyline_slices({{0, 10}, {5, -3}, {10, test_slope::ground(10)}}, 20, 5, 20);
}

TEST(CoreJanbuCorrection, NeverFallsBelowOneAsOnJanbusChart) {
    // Deep narrow surfaces, off the chart, where the fitted parabola gives less than 1 or less than 0.
    const std::pair<const char *, std::vector<Slice>> cases[] = {
        {"V-shaped polyline", v_shaped_surface()},
        {"narrow deep wedge",
         test_slope::polyline_slices({{10, 10}, {11, -1}, {13, test_slope::ground(13)}}, 10, 15, 25)},
    };
    for (const auto &[name, slices] : cases) {
        for (JanbuSoilType soil :
             {JanbuSoilType::CohesionOnly, JanbuSoilType::CohesionAndFriction, JanbuSoilType::FrictionOnly}) {
            EXPECT_EQ(janbu_correction_factor(slices, soil), 1.0) << name << " soil " << static_cast<int>(soil);
        }
    }
}

// ---- Refusals ----

TEST(CoreRefusals, NonCircularSetsAreRefusedByOrdinaryAndBishop) {
    std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 20);
    slices[7].circular = false;
    const std::string tail = " is only defined for a circular slip surface. Its factor of safety comes from moment "
                             "equilibrium alone, so it depends on which point the moments are taken about, and a "
                             "non-circular surface has no natural one. Use Morgenstern-Price, Spencer or Janbu, "
                             "which do not.";
    try {
        fellenius_sides(slices, 0.0, 0.0);
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(e.what(), "The Ordinary (Fellenius) method" + tail);
    }
    try {
        bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200);
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_EQ(e.what(), "Bishop's simplified method" + tail);
    }
}

TEST(CoreRefusals, SignRefusalsNameTheirCodeAndNumbers) {
    // Two mirror slices about the centre: the driving moment cancels exactly.
    const Slice left = circle_slice(100.0, 30.0, 2.0, 5.0, 30.0, 0.0, 10.0);
    const Slice right = circle_slice(100.0, -30.0, 2.0, 5.0, 30.0, 0.0, 10.0);
    expect_refusal(
        [&] {
            bishop_simplified_FS({left, right}, 0.0, 0.0, 1.5, 1e-6, 200);
        },
        GLERefusal::NegligibleDriving,
        "negligible driving: Bishop's simplified method has a driving sum of 0, 0 of the scale it is "
        "made of (1000), below the floor of 0.0001; the mass is balanced about its centre to round-off, "
        "and no factor of safety of it means anything.");
    // The uphill slice alone drives backwards.
    expect_refusal([&] { fellenius_FS({right}, 0.0, 0.0); }, GLERefusal::NetDriving,
                   "net driving <= 0: the Ordinary (Fellenius) method at lambda = 0 has a driving sum of -50 against "
                   "a resisting sum of 60; this surface is not a sliding mechanism, and no factor of safety of "
                   "it means anything.");
    const Slice weightless = circle_slice(100.0, 30.0, 2.0, 0.0, 0.0, 0.0, 10.0);
    expect_refusal([&] { fellenius_FS({weightless}, 0.0, 0.0); }, GLERefusal::Resistance,
                   "resistance <= 0: the Ordinary (Fellenius) method at lambda = 0 has a driving sum of 50 against "
                   "a resisting sum of 0;");
    expect_refusal([&] { bishop_simplified_FS({left}, 0.0, 0.0, 1.5, 1e-6, 0); }, GLERefusal::NoEvaluation,
                   "Bishop's iteration did not settle: no usable factor of safety for these slices.");
}

TEST(CoreRefusals, NegligibleComesBeforeTheSignAndPartsRuleDecides) {
    // A driving sum of exactly 0 is negligible, not net driving.
    expect_refusal(
        [] {
            refuse_on_sign({5.0, 0.0}, "the test sums", 10.0, true);
        },
        GLERefusal::NegligibleDriving, "negligible driving: the test sums");
    // Without a scale there is no negligible test, and the sign test takes over.
    expect_refusal(
        [] {
            refuse_on_sign({5.0, 0.0}, "the test sums", 0.0, true);
        },
        GLERefusal::NetDriving, "net driving <= 0: the test sums");
    // Both sums negative: refused with positive parts required, passed without.
    expect_refusal(
        [] {
            refuse_on_sign({-5.0, -2.0}, "the test sums", 10.0, true);
        },
        GLERefusal::NetDriving, "net driving <= 0");
    EXPECT_NO_THROW(refuse_on_sign({-5.0, -2.0}, "the test sums", 10.0, false));
    expect_refusal(
        [] {
            refuse_on_sign({-5.0, 2.0}, "the test sums", 10.0, false);
        },
        GLERefusal::NetDriving, "net driving <= 0");
}

TEST(CoreRefusals, ValuesThatAreNotFiniteNeverReachASum) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 20);
    slices[4].weight = inf;
    const std::pair<Method, const char *> words[] = {
        {Method::fellenius, "the Ordinary (Fellenius) method"},
        {Method::bishop, "Bishop's simplified method"},
        {Method::janbu, "Janbu's simplified method"},
        {Method::spencer, "Spencer's method"},
        {Method::morgenstern_price, "the Morgenstern-Price method"},
    };
    for (const auto &[method, what] : words) {
        try {
            analyze_slope(slices, method, AnalyzeOptions());
            ADD_FAILURE() << what << " answered";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(e.what(), "Slice 5 of 20 has a weight of inf, which is not a finite number: " +
                                    std::string(what) + " cannot be evaluated on it.");
        }
    }
    slices[4].weight = 100.0;
    slices[9].pore_pressure = std::nan("");
    try {
        bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200);
        ADD_FAILURE() << "Bishop answered";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Slice 10 of 20 has a pore pressure of nan, which is not a finite number: Bishop's "
                               "simplified method cannot be evaluated on it.");
    }
    slices[9].pore_pressure = 0.0;
    AnalyzeOptions options;
    options.kh = std::nan("");
    try {
        analyze_slope(slices, Method::bishop, options);
        ADD_FAILURE() << "a kh of NaN was used";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "The seismic coefficient kh of nan is not a finite number: Bishop's simplified method "
                               "cannot be evaluated with it.");
    }
}

// The check runs over the slice's fields in bulk; each field that is not finite must still be caught and named.
TEST(CoreRefusals, EveryFieldThatIsNotFiniteIsNamed) {
    const std::pair<double Slice::*, const char *> fields[] = {
        {&Slice::weight, "weight"},
        {&Slice::alpha, "base angle"},
        {&Slice::base_length, "base length"},
        {&Slice::cohesion, "cohesion"},
        {&Slice::phi, "friction angle"},
        {&Slice::pore_pressure, "pore pressure"},
        {&Slice::shear_arm, "shear arm"},
        {&Slice::weight_arm, "weight arm"},
        {&Slice::normal_arm, "normal arm"},
        {&Slice::width, "width"},
        {&Slice::half_height, "half height"},
        {&Slice::surface_load, "surface load"},
        {&Slice::load_angle, "load angle"},
        {&Slice::load_arm, "load arm"},
        {&Slice::crack_water_force, "crack water force"},
        {&Slice::crack_water_arm, "crack water arm"},
        {&Slice::ponded_load, "ponded load"},
        {&Slice::ponded_moment, "ponded water moment"},
        {&Slice::ponded_thrust, "ponded water thrust"},
        {&Slice::step_water_force, "step water force"},
        {&Slice::reinforcement_fos_force, "reinforcement force (with the F.S.)"},
        {&Slice::reinforcement_fos_angle, "reinforcement angle (with the F.S.)"},
        {&Slice::reinforcement_fos_arm, "reinforcement arm (with the F.S.)"},
        {&Slice::reinforcement_force, "reinforcement force"},
        {&Slice::reinforcement_angle, "reinforcement angle"},
        {&Slice::reinforcement_arm, "reinforcement arm"},
        {&Slice::extra_vertical_force, "extra vertical force"},
        {&Slice::extra_horizontal_force, "extra horizontal force"},
    };
    const Slice finite = test_slope::circle_slices(14.0, 26.0, 25.0, 20)[6];
    EXPECT_EQ(non_finite_field(finite).first, nullptr);
    for (const auto &[field, name] : fields) {
        for (const double bad :
             {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::nan("")}) {
            Slice slice = finite;
            slice.*field = bad;
            const auto [named, value] = non_finite_field(slice);
            ASSERT_NE(named, nullptr) << name << " = " << bad;
            EXPECT_STREQ(named, name);
            EXPECT_EQ(std::isnan(value), std::isnan(bad));
        }
    }
}

TEST(CoreRefusals, AnAnswerThatIsNotAFinitePositiveNumberIsRefused) {
    // Cohesion near the largest double: the resisting sum overflows while the sign tests pass.
    Slice strong = circle_slice(100.0, 30.0, 2.0, 1e308, 30.0, 0.0, 10.0);
    const std::string overflow = "A factor of safety of inf from the Ordinary (Fellenius) method is not a finite "
                                 "positive number: no usable factor of safety comes out of these slices.";
    expect_refusal([&] { fellenius_FS({strong}, 0.0, 0.0); }, GLERefusal::NoEvaluation, overflow);
    expect_refusal([&] { analyze_slope({strong}, Method::fellenius, AnalyzeOptions()); }, GLERefusal::NoEvaluation,
                   overflow);
    expect_refusal([&] { bishop_simplified_FS({strong}, 0.0, 0.0, 1.5, 1e-6, 200); }, GLERefusal::NoEvaluation,
                   "Bishop's iteration did not settle");
}

// A method on slices where its F comes out far below any slope's, near the iterations' own tolerance.
struct NegligibleCase {
    const char *name;
    std::vector<Slice> slices;
    Method method;
    bool corrected; // Janbu only
    const char *words;
};

// A small circle through the crest and the face in sand (c = 0, phi' = 20 degrees) under ru = 0.75.
std::vector<Slice> sand_circle_under_high_ru() {
    test_slope::SlopeCase sand;
    sand.cohesion = 0.0;
    sand.phi_deg = 20.0;
    sand.water_left = sand.water_right = -100.0;
    sand.load_q = 0.0;
    std::vector<Slice> slices = test_slope::circle_slices(9, 6, 7, 20, sand);
    for (Slice &s : slices)
        s.pore_pressure = 0.75 * s.weight / s.width;
    return slices;
}

// One flat-based frictionless slice whose weight acts one metre out: Bishop's and the Ordinary F are c.
std::vector<Slice> one_cohesive_slice(double c) {
    Slice s = circle_slice(1.0, 0.0, 1.0, c, 0.0, 0.0, 1.0);
    s.weight_arm = 1.0;
    return {s};
}

TEST(CoreRefusals, AFactorOfSafetyTooSmallToMeanAnythingIsNegligibleResistance) {
    const NegligibleCase cases[] = {
        {"V-shaped polyline, Janbu corrected", v_shaped_surface(), Method::janbu, true, "Janbu's simplified method"},
        {"V-shaped polyline, Janbu uncorrected", v_shaped_surface(), Method::janbu, false, "Janbu's simplified method"},
        {"sand circle under high ru, Bishop", sand_circle_under_high_ru(), Method::bishop, true,
         "Bishop's simplified method"},
        {"one slice just below the least F, Bishop", one_cohesive_slice(0.99e-3), Method::bishop, true,
         "Bishop's simplified method"},
        {"one slice just below the least F, Ordinary", one_cohesive_slice(0.99e-3), Method::fellenius, true,
         "the Ordinary (Fellenius) method"},
    };
    for (const NegligibleCase &c : cases) {
        const std::vector<Slice> &slices = c.slices;
        AnalyzeOptions options;
        options.janbu_corrected = c.corrected;
        expect_refusal([&] { analyze_slope(slices, c.method, options); }, GLERefusal::Resistance,
                       std::string("negligible resistance: ") + c.words + " gives a factor of safety of ");
        if (c.method == Method::bishop)
            expect_refusal([&] { bishop_simplified_FS(slices, 0.0, 0.0, 1.5, 1e-6, 200); }, GLERefusal::Resistance,
                           "negligible resistance: Bishop's simplified method gives a factor of safety of ");
        // The row of analyze_all_methods says why.
        for (const auto &[method, row] : analyze_all_methods(slices, options)) {
            if (method != c.method)
                continue;
            EXPECT_TRUE(std::isnan(row.fs)) << c.name;
            EXPECT_EQ(row.refusal, GLERefusal::Resistance) << c.name;
            ASSERT_TRUE(row.note) << c.name;
            EXPECT_NE(row.note->find("no sliding mechanism the method can judge"), std::string::npos) << *row.note;
        }
    }
    // The least F itself is an answer.
    const std::vector<Slice> at_least = one_cohesive_slice(1e-3);
    EXPECT_EQ(analyze_slope(at_least, Method::bishop, AnalyzeOptions()).fs, 1e-3);
    EXPECT_EQ(analyze_slope(at_least, Method::fellenius, AnalyzeOptions()).fs, 1e-3);
}

// A circle cut through a section of one soil (c' 10, phi' 30 unless given), in 30 slices.
std::vector<Slice> section_circle(std::vector<RegionPoint> points, double xc, double yc, double R, double c = 10.0,
                                  double phi = 30.0, std::vector<LiveLoad> loads = {}) {
    Region soil;
    soil.id = 1;
    for (const RegionPoint &p : points)
        soil.point_ids.push_back(p.id);
    soil.unit_weight = 18.0;
    soil.c = c;
    soil.phi_deg = phi;
    const RegionGeometry geometry(std::move(points), {soil}, std::nullopt, std::nullopt, 9.807, std::move(loads));
    SlipSurfaceSpec spec;
    spec.circular = true;
    spec.xc = xc;
    spec.yc = yc;
    spec.R = R;
    AnalysisSliceOptions slicing;
    slicing.n_slices = 30;
    return generate_analysis_slices(geometry, spec, {}, slicing).slices;
}

// A dam with faces either side of a crest at y 15; a circle on its left face slides to the left.
std::vector<RegionPoint> dam() {
    return {{1, 0.0, 0.0},   {2, 70.0, 0.0},  {3, 70.0, 5.0}, {4, 55.0, 5.0},
            {5, 40.0, 15.0}, {6, 30.0, 15.0}, {7, 15.0, 5.0}, {8, 0.0, 5.0}};
}

// A slope falling to the right from y 15 to y 5, with a deep base; a strip of 10,000 kPa on its crest drives a deep
// circle whose toe slices, steep and carrying weight, have a negative m_alpha at the F Bishop and Janbu settle on.
std::vector<Slice> surcharged_toe_circle() {
    return section_circle(
        {{1, 0.0, -20.0}, {2, 50.0, -20.0}, {3, 50.0, 5.0}, {4, 30.0, 5.0}, {5, 15.0, 15.0}, {6, 0.0, 15.0}}, 26.0,
        16.0, 18.0, 0.0, 35.0, {{8.0, 12.0, 10000.0}});
}

// Surfaces on which Bishop and Janbu gave a factor of safety that means nothing (0.72 and 0.34 on the surcharged
// toe, where Spencer and Morgenstern-Price refuse; 1.99 from Janbu on a face that slides against the analysis
// direction): they refuse with the sentences the general limit equilibrium methods give on the same grounds.
TEST(CoreRefusals, BishopAndJanbuRefuseWhereTheGleMethodsDo) {
    struct Case {
        const char *name;
        std::vector<Slice> slices;
        Method method;
        GLERefusal code;
        std::string start;
    };
    const std::string reversed = "net driving <= 0: the net driving force on this surface, ";
    const std::string m_alpha = "m_alpha <= 0: at the factor of safety of ";
    const Case cases[] = {
        {"surcharged toe, Bishop", surcharged_toe_circle(), Method::bishop, GLERefusal::NoVerifiedRoot,
         m_alpha + "0.720756 that Bishop's simplified method reaches, slice 30 of 30, which carries weight, has "
                   "m_alpha = cos alpha + sin alpha tan phi' / F of -0.0966"},
        {"surcharged toe, Janbu", surcharged_toe_circle(), Method::janbu, GLERefusal::NoVerifiedRoot,
         m_alpha + "0.314471 that Janbu's simplified method reaches, slice 24 of 30"},
        {"dam's left face, Janbu", section_circle(dam(), 10.0, 10.0, 10.0), Method::janbu, GLERefusal::NetDriving,
         reversed + "-87.4413, is not positive for the analysis direction in use: the soil would move the other way, "
                    "and Janbu's simplified method finds no factor of safety for it. Check the Analysis direction "
                    "setting."},
        {"dam's left face, Spencer", section_circle(dam(), 10.0, 10.0, 10.0), Method::spencer, GLERefusal::NetDriving,
         reversed + "-87.4413, is not positive"},
        // A deeper circle on which Janbu's force equation finds no root at all: the cause is named, not the solver.
        {"dam's left face, deep, Janbu", section_circle(dam(), 20.0, 25.0, 21.2), Method::janbu, GLERefusal::NetDriving,
         reversed + "-810.36, is not positive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.slices.empty());
        expect_refusal([&] { analyze_slope(c.slices, c.method, AnalyzeOptions()); }, c.code, c.start);
        for (const auto &[method, row] : analyze_all_methods(c.slices, AnalyzeOptions()))
            if (method == c.method)
                EXPECT_TRUE(std::isnan(row.fs) && row.note && row.refusal == c.code);
    }
    // On the surcharged toe no method that divides by m_alpha answers, so the window has no F.S. to fall back on.
    for (const auto &[method, row] : analyze_all_methods(surcharged_toe_circle(), AnalyzeOptions()))
        EXPECT_EQ(std::isnan(row.fs), method != Method::fellenius) << row.name;
    // The trial screen of the searches refuses the same circle.
    BishopRefusal refused;
    EXPECT_TRUE(
        std::isnan(bishop_simplified_FS_or_refusal(surcharged_toe_circle(), 0.0, 0.0, 1.5, 1e-6, 200, refused)));
    EXPECT_EQ(refused.reason, BishopRefusal::Reason::m_alpha);
    // A slice of no weight (a sliver's end) is no ground for a refusal, whatever its m_alpha.
    std::vector<Slice> sliver = test_slope::circle_slices(14.0, 26.0, 25.0, 10);
    const double fs = analyze_slope(sliver, Method::bishop, AnalyzeOptions()).fs;
    sliver.push_back(circle_slice(0.0, -89.0, 0.1, 10.0, 30.0, 0.0, sliver.front().shear_arm));
    EXPECT_NEAR(analyze_slope(sliver, Method::bishop, AnalyzeOptions()).fs, fs, 1e-3 * fs);
}

// A fault in the program (here an index out of range in the interslice function) is no refusal: it reaches the
// caller as it was thrown, from one method and from the driver of them all, instead of becoming a row that says
// the method did not converge.
TEST(CoreRefusals, AFaultInAMethodEscapesAsAFault) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 10);
    AnalyzeOptions options;
    options.interslice_function = [](double x) { return std::vector<double>{1.0, 0.5}.at(x < 2.0 ? 2 : 0); };
    EXPECT_THROW(analyze_slope(slices, Method::morgenstern_price, options), std::out_of_range);
    EXPECT_THROW(analyze_all_methods(slices, options), std::out_of_range);
    // The engine's own refusals still become rows.
    options.interslice_function = {};
    std::vector<Slice> polyline = slices;
    for (Slice &s : polyline)
        s.circular = false;
    const auto rows = analyze_all_methods(polyline, options);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(std::isnan(rows[1].second.fs) && rows[1].second.note);
    // An engine refusal is still the std exception it always was.
    EXPECT_THROW(analyze_slope(polyline, Method::bishop, options), std::invalid_argument);
    EXPECT_THROW(analyze_slope(polyline, Method::bishop, options), EngineFailure);
}

TEST(CoreRefusals, LambdaRangesAndWalksPastTheBound) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 10);
    const auto gle = [&](double lo, double hi, int steps) {
        return find_GLE_solution(slices, f_constant, 0.0, 0.0, lo, hi, 1e-5, steps, true,
                                 IntersliceScheme::SolvedFarShear, 0.0, nullptr);
    };
    const auto walk = [&](double end) {
        return walk_gle_curve(slices, f_half_sine, 0.0, 0.0, end < 0 ? -1 : 1, end, {},
                              IntersliceScheme::SolvedFarShear, 0.0, nullptr);
    };
    struct Case {
        const char *name;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"range to infinity", [&] { gle(-0.3, std::numeric_limits<double>::infinity(), 60); },
         "The lambda range from -0.3 to inf is not made of finite numbers: the general limit equilibrium search "
         "cannot scan it."},
        {"range wider than a scan may take", [&] { gle(-150, 150, 60); },
         "The lambda range from -150 to 150 takes 12000 scan values, more than the 10000 one scan may evaluate."},
        {"bisection steps past the bound", [&] { gle(-0.3, 0.3, 2147483647); },
         "The general limit equilibrium search is asked for 2147483647 bisection steps, more than the 10000 one "
         "bracket may take."},
        {"walk to NaN", [&] { walk(std::nan("")); }, "The lambda walk's end, lambda = nan, is not a finite number."},
        {"walk past the bound", [&] { walk(-600); },
         "The lambda walk to lambda = -600 evaluates up to 12002 values, more than the 10000 one walk may "
         "evaluate."},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": ran";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

// ---- Method driver ----

TEST(CoreDriver, FiveRowsInMethodOrderOnACircle) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 30);
    AnalyzeOptions options;
    options.kh = 0.1;
    const auto rows = analyze_all_methods(slices, options);
    ASSERT_EQ(rows.size(), 5u);
    const char *names[] = {"Fellenius (Ordinary)", "Bishop Simplified", "Janbu Simplified (corrected)", "Spencer",
                           "Morgenstern-Price"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, all_methods()[i]);
        EXPECT_EQ(rows[i].second.name, names[i]);
        EXPECT_TRUE(std::isfinite(rows[i].second.fs));
        EXPECT_FALSE(rows[i].second.note);
        EXPECT_EQ(rows[i].second.lambda.has_value(), i >= 3);
    }
    const MethodResult &janbu = rows[2].second;
    ASSERT_TRUE(janbu.janbu_f0 && janbu.uncorrected_fs);
    EXPECT_NEAR(janbu.fs, *janbu.janbu_f0 * *janbu.uncorrected_fs, 1e-12);
    // Bishop, Spencer and Morgenstern-Price agree closely on a circle; the Ordinary method is lower.
    const double bishop = rows[1].second.fs;
    EXPECT_NEAR(rows[3].second.fs, bishop, 0.02 * bishop);
    EXPECT_NEAR(rows[4].second.fs, bishop, 0.02 * bishop);
    EXPECT_LT(rows[0].second.fs, bishop);

    options.janbu_corrected = false;
    const MethodResult uncorrected = analyze_slope(slices, Method::janbu, options);
    EXPECT_EQ(uncorrected.name, "Janbu Simplified (uncorrected)");
    EXPECT_FALSE(uncorrected.janbu_f0 || uncorrected.uncorrected_fs);
    EXPECT_NEAR(uncorrected.fs, *janbu.uncorrected_fs, 1e-12);
}

TEST(CoreDriver, PolylineKeepsOrdinaryAndBishopAsFailedRows) {
    const std::vector<Slice> slices =
        test_slope::polyline_slices({{2.0, 10.0}, {8.0, 3.0}, {26.0, -1.0}, {36.0, 0.0}}, 34, 16.0, 22.0);
    const auto rows = analyze_all_methods(slices, AnalyzeOptions{});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].second.name, "fellenius (did not converge)");
    EXPECT_EQ(rows[1].second.name, "bishop (did not converge)");
    for (int i : {0, 1}) {
        EXPECT_TRUE(std::isnan(rows[i].second.fs));
        ASSERT_TRUE(rows[i].second.note);
        EXPECT_NE(rows[i].second.note->find("is only defined for a circular slip surface"), std::string::npos);
        EXPECT_FALSE(rows[i].second.refusal);
    }
    for (int i : {2, 3, 4})
        EXPECT_TRUE(std::isfinite(rows[i].second.fs)) << rows[i].second.name;
}

TEST(CoreDriver, RefusedMethodsKeepTheirCodeAndMessage) {
    // Both moment sums negative (uphill bases under high pore pressure).
    Slice s = circle_slice(100.0, -20.0, 2.0, 0.0, 30.0, 80.0, 10.0);
    const auto rows = analyze_all_methods({s, s}, AnalyzeOptions{});
    ASSERT_EQ(rows.size(), 5u);
    for (const auto &row : rows) {
        EXPECT_EQ(row.second.name, method_to_string(row.first) + " (did not converge)");
        EXPECT_TRUE(std::isnan(row.second.fs));
        ASSERT_TRUE(row.second.refusal) << row.second.name;
        ASSERT_TRUE(row.second.note);
        EXPECT_EQ(row.second.note->rfind("net driving <= 0: ", 0), 0u) << *row.second.note;
    }
}

// The table of all methods turns a method's refusal into a row, and only a refusal: a failure that is none (the
// memory running out) is not a method that "did not converge", and goes on to the caller.
TEST(CoreDriver, AllMethodsTableKeepsRefusalsAndPassesOtherFailuresOn) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 24);
    AnalyzeOptions options;
    options.interslice_function = [](double) -> double { throw EvaluationFailure("no interslice function here"); };
    const auto rows = analyze_all_methods(slices, options);
    ASSERT_EQ(rows.size(), 5u);
    bool refused = false;
    for (const auto &row : rows) {
        if (row.first != Method::morgenstern_price)
            continue;
        refused = true;
        EXPECT_EQ(row.second.name, "morgenstern_price (did not converge)");
        ASSERT_TRUE(row.second.note);
        EXPECT_EQ(*row.second.note, "no interslice function here");
    }
    EXPECT_TRUE(refused);
    options.interslice_function = [](double) -> double { throw std::bad_alloc(); };
    EXPECT_THROW(analyze_all_methods(slices, options), std::bad_alloc);
}

TEST(CoreDriver, MorgensternPriceDefaultsToHalfSine) {
    const std::vector<Slice> slices = test_slope::circle_slices(14.0, 26.0, 25.0, 24);
    AnalyzeOptions options;
    options.kh = 0.05;
    const MethodResult by_default = analyze_slope(slices, Method::morgenstern_price, options);
    options.interslice_function = [](double x) { return std::sin(kPi * x); };
    const MethodResult explicit_sine = analyze_slope(slices, Method::morgenstern_price, options);
    EXPECT_NEAR(by_default.fs, explicit_sine.fs, 1e-12);
    EXPECT_NEAR(*by_default.lambda, *explicit_sine.lambda, 1e-12);
    // Spencer ignores the option.
    options.interslice_function = [](double) { return 0.0; };
    EXPECT_GT(std::fabs(*analyze_slope(slices, Method::spencer, options).lambda), 0.0);
}

TEST(CoreDriver, MethodKeysAndUnknownValues) {
    for (Method method : all_methods())
        EXPECT_EQ(method_from_string(method_to_string(method)), method);
    EXPECT_EQ(method_to_string(Method::morgenstern_price), "morgenstern_price");
    try {
        method_from_string("Bishop");
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Unknown method: Bishop");
    }
    try {
        analyze_slope({}, static_cast<Method>(7), AnalyzeOptions{});
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Unknown method.");
    }
    try {
        method_to_string(static_cast<Method>(7));
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "Unknown Method enum value.");
    }
}

// The searches call the methods from several worker threads at once.
TEST(CoreDriver, ConcurrentCallsGiveTheSerialAnswer) {
    const std::vector<Slice> circle = test_slope::circle_slices(14.0, 26.0, 25.0, 30);
    const std::vector<Slice> polyline =
        test_slope::polyline_slices({{2.0, 10.0}, {8.0, 3.0}, {26.0, -1.0}, {36.0, 0.0}}, 34, 16.0, 22.0);
    AnalyzeOptions options;
    options.kh = 0.1;
    const auto serial_circle = analyze_all_methods(circle, options);
    const auto serial_polyline = analyze_all_methods(polyline, options);
    std::vector<std::vector<std::pair<Method, MethodResult>>> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { results[i] = analyze_all_methods(i % 2 ? polyline : circle, options); });
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < 8; ++i) {
        const auto &serial = i % 2 ? serial_polyline : serial_circle;
        for (std::size_t m = 0; m < serial.size(); ++m) {
            const double a = serial[m].second.fs;
            const double b = results[i][m].second.fs;
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << serial[m].second.name;
        }
    }
}

TEST(CoreMethods, KeptResultTakesEachMethodsFieldsAndNoneLeftOver) {
    const std::vector<Slice> circle = test_slope::circle_slices(14.0, 26.0, 25.0, 20);
    AnalyzeOptions options;
    options.kh = 0.1;
    MethodResult kept;
    // Janbu's factor first, then methods without one: nothing of an earlier method may stay in the result.
    for (Method method : {Method::janbu, Method::spencer, Method::bishop, Method::morgenstern_price, Method::fellenius,
                          Method::janbu}) {
        SCOPED_TRACE(method_to_string(method));
        analyze_slope(circle, method, options, kept);
        const MethodResult fresh = analyze_slope(circle, method, options);
        EXPECT_EQ(kept.name, fresh.name);
        EXPECT_EQ(kept.fs, fresh.fs);
        EXPECT_EQ(kept.lambda, fresh.lambda);
        EXPECT_EQ(kept.janbu_f0, fresh.janbu_f0);
        EXPECT_EQ(kept.uncorrected_fs, fresh.uncorrected_fs);
        EXPECT_EQ(kept.note, fresh.note);
        EXPECT_EQ(kept.refusal, fresh.refusal);
    }
}

} // namespace
