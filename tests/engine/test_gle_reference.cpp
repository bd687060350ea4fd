// The fast general limit equilibrium solver held to the plain reference solver: Spencer and Morgenstern-Price give
// the same factor of safety, lambda and refusal on either, on the recorded surfaces and on surfaces made from them
// at random; and the widest equilibrium pass gives the scalar pass's bits.
#include "engine/core_internal.h"
#include "engine/core_interslice.h"
#include "engine/gle_fast.h"
#include "engine/gle_reference.h"
#include "tests/engine/test_cancel_timer.h"
#include "tests/engine/test_recorded_surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace slope_stability;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kAgreement = 1e-9;

// The method driver on the reference solver or the fast one for the life of the object.
class SolverChoice {
public:
    explicit SolverChoice(bool reference) : before_(gle_reference_in_use()) { use_gle_reference(reference); }
    ~SolverChoice() { use_gle_reference(before_); }
    SolverChoice(const SolverChoice &) = delete;
    SolverChoice &operator=(const SolverChoice &) = delete;

private:
    bool before_;
};

// The fast solver's damped iterations without the model of their tail for the life of the object: every iterate
// then comes from the sums, as the reference's do, and the two solvers must agree to the bit. With the model, the
// fast solver's F of each solve is the plain iteration's only to about 1e-13.
class PlainIteration {
public:
    PlainIteration() : before_(damped_tail_model_in_use()) { use_damped_tail_model(false); }
    ~PlainIteration() { use_damped_tail_model(before_); }
    PlainIteration(const PlainIteration &) = delete;
    PlainIteration &operator=(const PlainIteration &) = delete;

private:
    bool before_;
};

struct Outcome {
    double fs = kNaN;
    double lambda = kNaN;
    int refusal = -1; // the GLENoSolution's code; -1 for an answer, -2 for any other refusal
    std::string note;
};

Outcome solve(const recorded::Surface &surface, Method method, bool reference) {
    const SolverChoice choice(reference);
    Outcome out;
    try {
        const MethodResult result = analyze_slope(surface.slices, method, surface.options);
        out.fs = result.fs;
        out.lambda = result.lambda.value_or(kNaN);
    } catch (const GLENoSolution &e) {
        out.refusal = static_cast<int>(e.refusal);
        out.note = e.what();
    } catch (const std::invalid_argument &e) {
        out.refusal = -2;
        out.note = e.what();
    } catch (const std::domain_error &e) {
        out.refusal = -2;
        out.note = e.what();
    }
    return out;
}

// Surfaces made from the recorded ones: weights, angles, strength, water, seismic coefficients, the interslice
// scheme and function and the m_alpha floor changed at random, within what a slope may have and past it.
std::vector<recorded::Surface> mutated_surfaces(int count, unsigned seed) {
    const std::vector<recorded::Surface> base = recorded::surfaces();
    std::mt19937_64 rng(seed);
    const auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    std::vector<recorded::Surface> out;
    for (int k = 0; k < count; ++k) {
        recorded::Surface s = base[static_cast<std::size_t>(k) % base.size()];
        s.name += " / mutation " + std::to_string(k);
        for (Slice &slice : s.slices) {
            slice.weight *= uniform(0.6, 1.4);
            slice.alpha += chance(0.3) ? uniform(-0.15, 0.15) : 0.0;
            slice.cohesion *= uniform(0.0, 2.0);
            slice.phi = std::max(0.0, slice.phi + uniform(-0.15, 0.15));
            slice.pore_pressure = chance(0.5) ? slice.pore_pressure * uniform(0.0, 2.5) : slice.pore_pressure;
            slice.surface_load += chance(0.1) ? uniform(0.0, 200.0) : 0.0;
        }
        if (chance(0.1))
            s.slices.resize(std::max<std::size_t>(1, s.slices.size() / 3));
        s.options.kh = chance(0.3) ? uniform(0.0, 0.4) : s.options.kh;
        s.options.kv = chance(0.2) ? uniform(-0.1, 0.1) : s.options.kv;
        const double pick = uniform(0.0, 1.0);
        s.options.interslice_scheme = pick < 0.6   ? IntersliceScheme::SolvedFarShear
                                      : pick < 0.8 ? IntersliceScheme::ZeroFarShear
                                                   : IntersliceScheme::SeededFarShear;
        s.options.m_alpha_floor = chance(0.15) ? 0.2 : 0.0;
        if (chance(0.25))
            s.options.interslice_function = [](double x) { return f_trapezoidal(x, 0.25); };
        out.push_back(std::move(s));
    }
    return out;
}

// How closely the fast solver is held to the reference: without the tail model, every answer within kAgreement and
// every refusal with the same sentence; with it, the same refusal and (values) every answer within kAgreement;
// with it but without values, the same refusal only.
enum class Hold { plain, values, refusals };

// Compares the two solvers on every surface for both methods; the largest difference of F goes to `largest`.
void expect_same_on_both_solvers(const std::vector<recorded::Surface> &surfaces, Hold hold, double &largest, int &roots,
                                 int &refusals) {
    std::optional<PlainIteration> plain_iteration;
    if (hold == Hold::plain)
        plain_iteration.emplace();
    for (const recorded::Surface &surface : surfaces) {
        for (Method method : {Method::spencer, Method::morgenstern_price}) {
            SCOPED_TRACE(surface.name + " / " + method_to_string(method) +
                         (hold == Hold::plain ? "" : " / tail model"));
            const Outcome fast = solve(surface, method, false);
            const Outcome reference = solve(surface, method, true);
            ASSERT_EQ(fast.refusal, reference.refusal) << fast.note << " | reference: " << reference.note;
            if (fast.refusal != -1) {
                ++refusals;
                // With the tail model the closest approach quoted may differ in its last printed digit.
                if (hold == Hold::plain) {
                    EXPECT_EQ(fast.note, reference.note);
                }
                continue;
            }
            ++roots;
            const double difference = std::fabs(fast.fs - reference.fs);
            largest = std::max(largest, difference);
            if (hold == Hold::refusals)
                continue;
            EXPECT_LE(difference, kAgreement) << "F " << fast.fs << " against the reference's " << reference.fs;
            EXPECT_LE(std::fabs(fast.lambda - reference.lambda), kAgreement)
                << "lambda " << fast.lambda << " against the reference's " << reference.lambda;
        }
    }
}

TEST(GleReference, RecordedSurfacesGiveTheSameResultOnBothSolvers) {
    const std::vector<recorded::Surface> surfaces = recorded::surfaces();
    for (bool plain : {true, false}) {
        double largest = 0.0;
        int roots = 0;
        int refusals = 0;
        expect_same_on_both_solvers(surfaces, plain ? Hold::plain : Hold::values, largest, roots, refusals);
        // The table holds both answers and refusals; a run that met only one kind would compare half the solver.
        EXPECT_GT(roots, 0);
        EXPECT_GT(refusals, 0);
        std::cout << "[ reference] " << surfaces.size() << " recorded surfaces" << (plain ? "" : ", tail model") << ": "
                  << roots << " roots, " << refusals << " refusals, largest F difference " << largest << "\n";
    }
}

// The mutated surfaces in shards, which the test runner can take side by side: each shard's surfaces, and whether
// the fast solver's damped iterations run without their tail model (to the reference's bits) or with it. With it,
// the refusals are the reference's; an answer may not be, where one solve of the search ends farther from the plain
// iteration's F than the model's usual 1e-13, or lands where F jumps with lambda: about one surface in a hundred,
// by up to 1e-5 of F.
struct MutatedShard {
    int shard;
    bool plain;
};

class GleReferenceMutated : public ::testing::TestWithParam<MutatedShard> {};

TEST_P(GleReferenceMutated, SurfacesGiveTheSameResultOnBothSolvers) {
    constexpr int kShardSize = 400;
    const int count = static_cast<int>(kShardSize / cancel_test::sanitizer_slowdown);
    const std::vector<recorded::Surface> surfaces =
        mutated_surfaces(count, 20261215u + static_cast<unsigned>(GetParam().shard));
    double largest = 0.0;
    int roots = 0;
    int refusals = 0;
    expect_same_on_both_solvers(surfaces, GetParam().plain ? Hold::plain : Hold::refusals, largest, roots, refusals);
    // Both answers and refusals, each in good number: the mutations reach every phase of the search.
    EXPECT_GT(roots, count / 2);
    EXPECT_GT(refusals, count / 20);
    std::cout << "[ reference] " << count << " mutated surfaces" << (GetParam().plain ? "" : ", tail model") << ": "
              << roots << " roots, " << refusals << " refusals, largest F difference " << largest << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, GleReferenceMutated,
                         ::testing::Values(MutatedShard{0, true}, MutatedShard{1, true}, MutatedShard{0, false},
                                           MutatedShard{1, false}, MutatedShard{2, false}, MutatedShard{3, false},
                                           MutatedShard{4, false}),
                         [](const ::testing::TestParamInfo<MutatedShard> &info) {
                             return (info.param.plain ? "plain_" : "tail_model_") + std::to_string(info.param.shard);
                         });

// The interslice function each method solves with, as the method driver picks it.
std::function<double(double)> interslice_function(const recorded::Surface &surface, Method method) {
    if (method == Method::spencer)
        return f_constant;
    return surface.options.interslice_function ? surface.options.interslice_function : f_half_sine;
}

// Both searches called directly, as the driver calls them, each with its trace.
struct Searched {
    std::optional<GLESolution> solution;
    std::vector<GLETracePoint> trace;
};
Searched search(const recorded::Surface &s, Method method, bool reference) {
    Searched out;
    const auto run = reference ? reference_GLE_outcome : search_GLE_outcome;
    out.solution =
        run(s.slices, interslice_function(s, method), s.options.kh, s.options.kv, -0.3, 0.3, s.options.lambda_tolerance,
            60, true, s.options.interslice_scheme, s.options.m_alpha_floor, &out.trace)
            .solution;
    return out;
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Both searches evaluate the same lambdas in the same order, from the same starts, with the same values: the
// phases, not only their end, are the same.
TEST(GleReference, BothSearchesTakeTheSameSteps) {
    const PlainIteration plain;
    for (const recorded::Surface &surface : recorded::surfaces()) {
        for (Method method : {Method::spencer, Method::morgenstern_price}) {
            SCOPED_TRACE(surface.name + " / " + method_to_string(method));
            const Searched fast = search(surface, method, false);
            const Searched reference = search(surface, method, true);
            ASSERT_EQ(fast.trace.size(), reference.trace.size());
            for (std::size_t k = 0; k < fast.trace.size(); ++k) {
                const GLETracePoint &a = fast.trace[k];
                const GLETracePoint &b = reference.trace[k];
                ASSERT_NEAR(a.lambda, b.lambda, kAgreement) << "point " << k;
                EXPECT_NEAR(a.fm, b.fm, kAgreement) << "point " << k;
                EXPECT_NEAR(a.ff, b.ff, kAgreement) << "point " << k;
                EXPECT_EQ(a.reseeded, b.reseeded) << "point " << k;
            }
        }
    }
}

// The driver's answer is, to the bit, that of the solver the switch chose. With the model of the damped iterations'
// tail, the fast solver rounds differently in the last bits on some surfaces, which is what tells the two apart.
TEST(GleReference, MethodDriverRunsTheChosenSolver) {
    int told_apart = 0;
    for (const recorded::Surface &surface : recorded::surfaces()) {
        for (Method method : {Method::spencer, Method::morgenstern_price}) {
            SCOPED_TRACE(surface.name + " / " + method_to_string(method));
            const Searched fast = search(surface, method, false);
            const Searched reference = search(surface, method, true);
            if (!fast.solution || !reference.solution)
                continue;
            EXPECT_TRUE(same_bits(solve(surface, method, false).fs, fast.solution->fs));
            EXPECT_TRUE(same_bits(solve(surface, method, true).fs, reference.solution->fs));
            // The public search, which the block search's judge, the lambda graph and the optimisation of a surface
            // call, follows the same switch.
            for (const bool use_reference : {false, true}) {
                const SolverChoice choice(use_reference);
                const GLEOutcome outcome =
                    find_GLE_outcome(surface.slices, interslice_function(surface, method), surface.options.kh,
                                     surface.options.kv, -0.3, 0.3, surface.options.lambda_tolerance, 60, true,
                                     surface.options.interslice_scheme, surface.options.m_alpha_floor, nullptr);
                ASSERT_TRUE(outcome.solution);
                EXPECT_TRUE(same_bits(outcome.solution->fs, (use_reference ? reference : fast).solution->fs));
            }
            told_apart += same_bits(fast.solution->fs, reference.solution->fs) ? 0 : 1;
        }
    }
    if (told_apart == 0)
        GTEST_SKIP() << "the two solvers agree to the bit on every recorded surface: nothing tells them apart";
}

// ---- A moment centre far from the mass ----

// Slices of a polyline whose moment axis lies far from the mass: its arms are of the axis's distance, the weight
// arms of the mass's width. Moments about so far a point are the horizontal forces times the distance, and the
// moment equation is the force equation scaled: F_m and F_f agree to rounding at every lambda, and every step of
// the search that asks which is larger is answered by the rounding. The values are those of slicing sections of
// the engine's mutation loop with the axis 1e15 m and 1e300 m away.
struct FarSliceRow {
    double weight, alpha, base_length, pore_pressure, shear_arm, weight_arm, normal_arm, width, half_height;
};

std::vector<Slice> far_slices(std::initializer_list<FarSliceRow> rows, double cohesion, double phi) {
    std::vector<Slice> slices;
    for (const FarSliceRow &r : rows) {
        Slice s;
        s.weight = r.weight;
        s.alpha = r.alpha;
        s.base_length = r.base_length;
        s.cohesion = cohesion;
        s.phi = phi;
        s.pore_pressure = r.pore_pressure;
        s.shear_arm = r.shear_arm;
        s.weight_arm = r.weight_arm;
        s.normal_arm = r.normal_arm;
        s.width = r.width;
        s.half_height = r.half_height;
        slices.push_back(s);
    }
    return slices;
}

// 17 slices, the axis about 1e15 m away, kh 0.236.
recorded::Surface axis_1e15_away() {
    recorded::Surface s;
    s.name = "moment axis 1e15 m away";
    s.slices = far_slices(
        {{11.992569453741995, 1.090184958382092, 1.8499091411387198, 0, 462321369885902.56, 9.6932026348382223,
          -886712439828605, 0.85525252829570109, 0.41008436200009513},
         {35.977708361226036, 1.090184958382092, 1.8499091411387198, 0, 462321369885902.5, 8.8379501065425217,
          -886712439828606.75, 0.85525252829570109, 1.2302530860002872},
         {59.962847268710085, 1.090184958382092, 1.8499091411387198, 0, 462321369885902.56, 7.9826975782468192,
          -886712439828608.75, 0.85525252829570109, 2.0504218100004792},
         {93.043534382616471, 0.66746463402213196, 1.301545373358046, 0, 785393571705267.25, 7.0439586293398975,
          -618996718508287, 1.0222253695181438, 2.6619192507751461},
         {107.12373964399956, 0.66746463402213196, 1.301545373358046, 0, 785393571705267.25, 6.0217332598217528,
          -618996718508288.25, 1.0222253695181438, 3.0647454083242907},
         {121.20394490538273, 0.66746463402213263, 1.301545373358048, 0, 785393571705266.75, 4.999507890303609,
          -618996718508290, 1.0222253695181447, 3.4675715658734347},
         {2.5708568340252107, 0.66746463402212963, 0.026062906313087324, 0.085349280953075507, 785393571705268.75,
          4.4781603860054089, -618996718508288.38, 0.020469639078255497, 3.6730178580186545},
         {81.41681518736091, 0.75067108630725687, 0.85189652696104179, 3.2100932563991593, 731231265709273.25,
          4.1564588786347523, -682129632877214.25, 0.62293337566305773, 3.8223270376856311},
         {113.16362263448121, 0.7506710863072571, 1.1233164697807827, 10.257254164786437, 731231265709273,
          3.4342901288082857, -682129632877215.25, 0.8214041239898755, 4.0290744794879281},
         {116.61669102145572, 0.75067108630725832, 1.1233164697807863, 18.272786592574949, 731231265709272.25,
          2.6128860048184102, -682129632877217.25, 0.82140412398987728, 4.1520174304998658},
         {120.06975940842972, 0.7506710863072571, 1.1233164697807827, 26.288319020363492, 731231265709273.12,
          1.7914818808285329, -682129632877217.62, 0.8214041239898755, 4.2749603815118036},
         {143.51255991732512, -0.35330279690746796, 1.0967918552165965, 28.749053369495265, 938235069534690.62,
          0.86625552756148139, 345998488862636.38, 1.0290485825442293, 4.0785835687837428},
         {125.36681530246098, -0.35330279690746813, 1.0967918552165985, 25.654989639970264, 938235069534690.38,
          -0.16279305498274965, 345998488862635.44, 1.029048582544231, 3.5628869923156832},
         {107.22107068759641, -0.35330279690746796, 1.0967918552165965, 22.560925910445263, 938235069534690.5,
          -1.1918416375269807, 345998488862634.19, 1.0290485825442293, 3.0471904158476235},
         {91.027014586962338, -1.0370427543839724, 2.5839080838953734, 10.506947022841389, 508768381112980,
          -2.3636712951931909, 860903440799063.75, 1.3146107327881928, 2.0250159979230276},
         {22.022400130941648, -1.0370427543839724, 1.6196280268308405, 0, 508768381112979.94, -3.4329844261952562,
          860903440799061.62, 0.8240155292159379, 0.78160006275464688},
         {1.8492283655780219, -1.0370427543839753, 0.70277395336241466, 0, 508768381112977.38, -4.0237667740735077,
          860903440799062, 0.35754916654056323, 0.15125512863841628}},
        16.002926532977547, 0.37282953123096746);
    s.options.kh = 0.23636482872348882;
    s.options.interslice_scheme = IntersliceScheme::ZeroFarShear;
    return s;
}

// 4 slices, the axis 1e300 m away, an m_alpha floor just below zero.
recorded::Surface axis_1e300_away() {
    recorded::Surface s;
    s.name = "moment axis 1e300 m away";
    s.slices = far_slices({{200.53818428837062, 0.97598005592694215, 7.4295439567968931, 0, 5.603565900343265e+299,
                            7.9613312169690147, -8.2825146664832518e+299, 4.1631939171408447, 1.5383826696863081},
                           {71.538048601247468, 0.97598005592694304, 1.262071415763973, 0, 5.6035659003432583e+299,
                            5.5261292409399445, -8.2825146664832578e+299, 0.70721003491729384, 3.2305957369344376},
                           {362.69449414300487, -0.31576115333403465, 5.8354611806575942, 0, 9.5056028567279139e+299,
                            2.3990454000221142, 3.1054008324475813e+299, 5.5469576469183668, 2.0882382848626988},
                           {41.756218253078124, 0.13672658309615776, 3.3991032321286059, 0, 9.9066747298185898e+299,
                            -2.0581239281257275, -1.3630098303291138e+299, 3.3673810093773149, 0.39602521761456977}},
                          0.57989151784315895, 0.56709154137999485);
    s.options.m_alpha_floor = -1e-300;
    return s;
}

// With the tail model on, as the program runs, the fast solver gives the reference's outcome where the two
// equations cannot be told apart: its damped F differs from the plain iteration's by about 1e-13 of F, which
// there decides the sign of F_m - F_f at every step. Each surface under each interslice scheme.
TEST(GleReference, FarMomentCentreGivesTheSameOutcomeOnBothSolvers) {
    std::vector<recorded::Surface> surfaces;
    for (const recorded::Surface &far : {axis_1e15_away(), axis_1e300_away()}) {
        // The fixture is what it claims: at lambda = 0 the two equations give one F to rounding.
        const Searched reference = search(far, Method::morgenstern_price, true);
        ASSERT_FALSE(reference.trace.empty());
        const GLETracePoint &first = reference.trace.front();
        EXPECT_EQ(first.lambda, 0.0);
        EXPECT_LE(std::fabs(first.fm - first.ff), 1e-12 * first.fm) << far.name;
        for (IntersliceScheme scheme :
             {IntersliceScheme::ZeroFarShear, IntersliceScheme::SolvedFarShear, IntersliceScheme::SeededFarShear}) {
            recorded::Surface s = far;
            s.name += " / scheme " + std::to_string(static_cast<int>(scheme));
            s.options.interslice_scheme = scheme;
            surfaces.push_back(std::move(s));
        }
    }
    ASSERT_TRUE(damped_tail_model_in_use());
    double largest = 0.0;
    int roots = 0;
    int refusals = 0;
    expect_same_on_both_solvers(surfaces, Hold::values, largest, roots, refusals);
    EXPECT_GT(roots, 0);
    EXPECT_GT(refusals, 0);
}

// Where F_m equals F_f far below the lambda = 0 reference, the search meets that root and refuses it as
// inadmissible (more than a quarter below the reference) rather than missing it: on both solvers, the root is
// reproduced from fresh starts at F_m = F_f to 0.001 of F, and the refusal is Inadmissible.
TEST(GleReference, RootFarBelowTheReferenceIsMetAndRefused) {
    const recorded::Surface far = axis_1e15_away();
    for (bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "reference" : "fast");
        const Searched searched = search(far, Method::morgenstern_price, reference);
        EXPECT_FALSE(searched.solution);
        EXPECT_EQ(solve(far, Method::morgenstern_price, reference).refusal, static_cast<int>(GLERefusal::Inadmissible));
        const GLETracePoint &zero = searched.trace.front();
        const double F_ref = (zero.fm + zero.ff) / 2.0;
        int refused_roots = 0;
        for (const GLETracePoint &p : searched.trace) {
            const double F = (p.fm + p.ff) / 2.0;
            if (p.reseeded && std::fabs(p.fm - p.ff) <= 0.001 * F && F_ref - F > 0.25 * F_ref)
                ++refused_roots;
        }
        EXPECT_GT(refused_roots, 0);
    }
}

// Width 8 against width 1: every surface, every method, the same bits. Only a processor with the 512-bit registers
// runs the width-8 pass; elsewhere the test says it did not run.
TEST(PassWidth, WidestPassGivesTheScalarPassBits) {
    struct Restore {
        ~Restore() { choose_equilibrium_pass_width(0); }
    } restore;
    if (!choose_equilibrium_pass_width(8))
        GTEST_SKIP() << "this processor has no 512-bit registers: the width-8 pass cannot be compared with width 1";
    std::vector<recorded::Surface> surfaces = recorded::surfaces();
    const std::vector<recorded::Surface> mutated =
        mutated_surfaces(static_cast<int>(200 / cancel_test::sanitizer_slowdown), 7);
    surfaces.insert(surfaces.end(), mutated.begin(), mutated.end());
    const SolverChoice fast(false);
    const auto all = [&surfaces](int width) {
        EXPECT_TRUE(choose_equilibrium_pass_width(width));
        std::vector<std::vector<std::pair<Method, MethodResult>>> rows;
        for (const recorded::Surface &s : surfaces)
            rows.push_back(analyze_all_methods(s.slices, s.options));
        return rows;
    };
    const auto scalar = all(1);
    const auto widest = all(8);
    for (std::size_t k = 0; k < surfaces.size(); ++k) {
        for (std::size_t m = 0; m < scalar[k].size(); ++m) {
            SCOPED_TRACE(surfaces[k].name + " / " + method_to_string(scalar[k][m].first));
            const MethodResult &want = scalar[k][m].second;
            const MethodResult &got = widest[k][m].second;
            EXPECT_TRUE(same_bits(got.fs, want.fs)) << got.fs << " against " << want.fs;
            EXPECT_TRUE(same_bits(got.lambda.value_or(kNaN), want.lambda.value_or(kNaN)));
            EXPECT_EQ(got.refusal, want.refusal);
            EXPECT_EQ(got.note, want.note);
        }
    }
}

} // namespace
