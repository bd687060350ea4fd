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

// Compares the two solvers on every surface for both methods; the largest difference of F goes to `largest`.
void expect_same_on_both_solvers(const std::vector<recorded::Surface> &surfaces, double &largest, int &roots,
                                 int &refusals) {
    const PlainIteration plain;
    for (const recorded::Surface &surface : surfaces) {
        for (Method method : {Method::spencer, Method::morgenstern_price}) {
            SCOPED_TRACE(surface.name + " / " + method_to_string(method));
            const Outcome fast = solve(surface, method, false);
            const Outcome reference = solve(surface, method, true);
            ASSERT_EQ(fast.refusal, reference.refusal) << fast.note << " | reference: " << reference.note;
            if (fast.refusal != -1) {
                ++refusals;
                EXPECT_EQ(fast.note, reference.note);
                continue;
            }
            ++roots;
            const double difference = std::fabs(fast.fs - reference.fs);
            largest = std::max(largest, difference);
            EXPECT_LE(difference, kAgreement) << "F " << fast.fs << " against the reference's " << reference.fs;
            EXPECT_LE(std::fabs(fast.lambda - reference.lambda), kAgreement)
                << "lambda " << fast.lambda << " against the reference's " << reference.lambda;
        }
    }
}

TEST(GleReference, RecordedSurfacesGiveTheSameResultOnBothSolvers) {
    const std::vector<recorded::Surface> surfaces = recorded::surfaces();
    double largest = 0.0;
    int roots = 0;
    int refusals = 0;
    expect_same_on_both_solvers(surfaces, largest, roots, refusals);
    // The table holds both answers and refusals; a run that met only one kind would compare half the solver.
    EXPECT_GT(roots, 0);
    EXPECT_GT(refusals, 0);
    std::cout << "[ reference] " << surfaces.size() << " recorded surfaces: " << roots << " roots, " << refusals
              << " refusals, largest F difference " << largest << "\n";
}

// The mutated surfaces in shards, which the test runner can take side by side.
class GleReferenceMutated : public ::testing::TestWithParam<int> {};

TEST_P(GleReferenceMutated, SurfacesGiveTheSameResultOnBothSolvers) {
    constexpr int kShardSize = 400;
    const int count = static_cast<int>(kShardSize / cancel_test::sanitizer_slowdown);
    const std::vector<recorded::Surface> surfaces =
        mutated_surfaces(count, 20261215u + static_cast<unsigned>(GetParam()));
    double largest = 0.0;
    int roots = 0;
    int refusals = 0;
    expect_same_on_both_solvers(surfaces, largest, roots, refusals);
    // Both answers and refusals, each in good number: the mutations reach every phase of the search.
    EXPECT_GT(roots, count / 2);
    EXPECT_GT(refusals, count / 20);
    std::cout << "[ reference] " << count << " mutated surfaces: " << roots << " roots, " << refusals
              << " refusals, largest F difference " << largest << "\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, GleReferenceMutated, ::testing::Values(0, 1));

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
    const auto run = reference ? reference_GLE_outcome : find_GLE_outcome;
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
            told_apart += same_bits(fast.solution->fs, reference.solution->fs) ? 0 : 1;
        }
    }
    if (told_apart == 0)
        GTEST_SKIP() << "the two solvers agree to the bit on every recorded surface: nothing tells them apart";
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
