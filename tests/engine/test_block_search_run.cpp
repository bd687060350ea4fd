// Whole block searches on a slope over a thin weak layer.
#include "engine/analysis_slices.h"
#include "engine/block_search.h"
#include "engine/core.h"
#include "engine/core_internal.h"
#include "engine/geometry_region.h"
#include "engine/search.h"
#include "test_block_search_fixture.h"
#include "test_cancel_timer.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace slope_stability;
using block_search_fixture::weak_layer_grids;
using block_search_fixture::weak_layer_section;

namespace {

const BlockScreen janbu_screen = [](const std::vector<Slice> &slices) { return screen_with_janbu(slices, 0, 0); };
const BlockJudge mp_judge = [](const std::vector<Slice> &slices) {
    return judge_with_gle(slices, Method::morgenstern_price, 0, 0, 1e-5);
};

// Morgenstern-Price on the critical circle of a grid search with centres above the face and circles
// reaching from just below the toe down into the firm base.
double best_circle_fs(const RegionGeometry &section) {
    GridSearchParams grid;
    grid.xc_range = {40, 75};
    grid.yc_range = {22, 52};
    grid.min_depth_y = 9.5;
    grid.max_depth_y = 1.0;
    grid.nx = 8;
    grid.ny = 8;
    const CriticalSurfaceReport report =
        find_critical_surface_and_verify_grid(section, grid, 30, AnalyzeOptions(), {}, {});
    for (const auto &[method, result] : report.methods)
        if (method == Method::morgenstern_price)
            return result.fs;
    ADD_FAILURE() << "no Morgenstern-Price row";
    return 0;
}

void expect_consistent_tallies(const BlockSearchResult &r) {
    EXPECT_GE(r.combinations, r.evaluated);
    EXPECT_GE(r.evaluated, r.admissible);
    EXPECT_GE(r.admissible, r.judged);
    EXPECT_GE(r.admissible, r.screen_failed + r.m_alpha_refused_screened);
    EXPECT_EQ(r.judged, r.solved + std::accumulate(r.refused_by.begin(), r.refused_by.end(), 0) + r.unsolved +
                            r.m_alpha_refused_judged);
}

// The smallest m_alpha = cos alpha + sin alpha tan phi' / F over a candidate's slices.
double smallest_m_alpha(const RegionGeometry &section, const BlockSearchParams &params,
                        const std::vector<std::pair<double, double>> &polyline, double axis_x, double axis_y,
                        double F) {
    SlipSurfaceSpec spec;
    spec.polyline = polyline;
    spec.axis_x = axis_x;
    spec.axis_y = axis_y;
    AnalysisSliceOptions options = params.slice_options;
    options.n_slices = params.n_slices;
    double smallest = std::numeric_limits<double>::infinity();
    for (const Slice &s : generate_analysis_slices(section, spec, params.reinforcements, options).slices)
        smallest = std::min(smallest, std::cos(s.alpha) + std::sin(s.alpha) * std::tan(s.phi) / F);
    return smallest;
}

TEST(BlockSearchRun, FindsTheWeakLayerFarBelowTheBestCircle) {
    const RegionGeometry section = weak_layer_section();
    std::vector<BlockSearchPhase> phases;
    std::vector<std::pair<int, int>> last_progress;
    const BlockSearchResult r = block_search(
        section, weak_layer_grids(), janbu_screen, mp_judge,
        [&](int done, int total) {
            last_progress = {{done, total}};
            return true;
        },
        [&](BlockSearchPhase p) { phases.push_back(p); });

    ASSERT_TRUE(r.found);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(phases, (std::vector<BlockSearchPhase>{BlockSearchPhase::screening, BlockSearchPhase::judging}));
    EXPECT_TRUE(r.judged_in_order);
    EXPECT_EQ(r.method, Method::morgenstern_price);
    ASSERT_TRUE(r.lambda);
    ASSERT_TRUE(r.screen_fs);

    // The base runs inside the weak layer from under the crest to beyond the toe.
    ASSERT_EQ(r.polyline.size(), 4u);
    for (int k : {1, 2}) {
        EXPECT_GE(r.polyline[k].second, 7.5);
        EXPECT_LE(r.polyline[k].second, 8.0);
    }
    EXPECT_LE(r.polyline[1].first, 35.0);
    EXPECT_GE(r.polyline[2].first, 62.0);
    EXPECT_TRUE(std::isfinite(r.right_angle));
    const auto axis = auto_moment_axis(r.polyline.front(), r.polyline.back());
    EXPECT_DOUBLE_EQ(r.axis_x, axis.first);
    EXPECT_DOUBLE_EQ(r.axis_y, axis.second);

    const double circle = best_circle_fs(section);
    EXPECT_LT(r.fs, 0.8 * circle) << "block " << r.fs << ", circle " << circle;

    // 4 x 4 x 2 points with every left point left of every right point, 3 x 3 angles.
    EXPECT_EQ(r.combinations, 8 * 8 * 9);
    expect_consistent_tallies(r);
    EXPECT_GT(r.solved, 0);
    EXPECT_LT(r.judged, r.admissible); // the screening order spared most candidates the GLE solve
    ASSERT_TRUE(r.lowest_screen_fs);
    EXPECT_TRUE(r.lowest_screen_judged);
    EXPECT_GE(r.threads, 1);
    ASSERT_EQ(last_progress.size(), 1u);
    EXPECT_EQ(last_progress[0].first, r.judged);
    EXPECT_EQ(last_progress[0].second, r.judged);
}

// Loaded sand over the seam, with the projection angles opened to 60 degrees: the steepest exits through the sand
// give Janbu and Morgenstern-Price roots at which a slice's m_alpha is negative, far below every other candidate
// (0.47 against 0.67). Those candidates are refused, and the search keeps an admissible surface.
TEST(BlockSearchRun, RefusesCandidatesWhoseMAlphaFallsBelowTheFloor) {
    const RegionGeometry section = block_search_fixture::loaded_sand_section();
    const BlockSearchParams params = block_search_fixture::weak_layer_grids_opened();

    const BlockSearchResult ordered = block_search(section, params, janbu_screen, mp_judge, {});
    ASSERT_TRUE(ordered.found);
    EXPECT_GE(smallest_m_alpha(section, params, ordered.polyline, ordered.axis_x, ordered.axis_y, ordered.fs),
              surface_m_alpha_floor);
    EXPECT_GT(ordered.m_alpha_refused_screened, 0);
    expect_consistent_tallies(ordered);

    // Judging every candidate shows what the refused ones would have given: the roots the lambda search reaches on
    // them, before the judge refuses those at which a slice's m_alpha is not positive.
    BlockSearchParams thorough_params = params;
    thorough_params.judge_in_order = false;
    std::mutex mutex;
    double lowest_judged = std::numeric_limits<double>::infinity();
    const BlockJudge recording_judge = [&](const std::vector<Slice> &slices) {
        const GLEOutcome reached = search_GLE_outcome(slices, f_half_sine, 0, 0, -0.3, 0.3, 1e-5, 60, true,
                                                      IntersliceScheme::SolvedFarShear, 0.0, nullptr);
        if (reached.solution && reached.solution->fs > 0.0) {
            const std::lock_guard<std::mutex> lock(mutex);
            lowest_judged = std::min(lowest_judged, reached.solution->fs);
        }
        return mp_judge(slices);
    };
    const BlockSearchResult thorough = block_search(section, thorough_params, janbu_screen, recording_judge, {});
    ASSERT_TRUE(thorough.found);
    EXPECT_DOUBLE_EQ(thorough.fs, ordered.fs);
    EXPECT_EQ(thorough.judged, thorough.admissible);
    EXPECT_GT(thorough.m_alpha_refused_judged, 0);
    EXPECT_EQ(thorough.m_alpha_refused_screened, ordered.m_alpha_refused_screened);
    expect_consistent_tallies(thorough);
    EXPECT_LT(lowest_judged, 0.9 * thorough.fs);
}

TEST(BlockSearchRun, ThoroughJudgingAndOneThreadAgreeWithTheScreeningOrder) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    const BlockSearchResult ordered = block_search(section, params, janbu_screen, mp_judge, {});

    params.judge_in_order = false;
    const BlockSearchResult thorough = block_search(section, params, janbu_screen, mp_judge, {});
    EXPECT_FALSE(thorough.judged_in_order);
    EXPECT_EQ(thorough.judged, thorough.admissible);
    EXPECT_EQ(thorough.fs, ordered.fs);
    EXPECT_EQ(thorough.polyline, ordered.polyline);

    params.judge_in_order = true;
    params.threads = 1;
    const BlockSearchResult single = block_search(section, params, janbu_screen, mp_judge, {});
    EXPECT_EQ(single.threads, 1);
    EXPECT_EQ(single.fs, ordered.fs);
    EXPECT_EQ(single.judged, ordered.judged);
    EXPECT_EQ(single.solved, ordered.solved);
}

TEST(BlockSearchRun, RightToLeftSectionAnalysedMirroredGivesTheSameSurface) {
    // A section drawn right to left: the caller negates x and mirrors the grids given in its frame.
    const BlockSearchParams drawn = mirror_block_params(weak_layer_grids()); // the grids as drawn on it
    const RegionGeometry drawn_section = weak_layer_section(true);
    std::vector<RegionPoint> points = drawn_section.points;
    for (auto &p : points)
        p.x = -p.x;
    const RegionGeometry analysed(points, drawn_section.regions);

    const BlockSearchResult direct = block_search(weak_layer_section(), weak_layer_grids(), janbu_screen, mp_judge, {});
    const BlockSearchResult mirrored = block_search(analysed, mirror_block_params(drawn), janbu_screen, mp_judge, {});
    ASSERT_TRUE(mirrored.found);
    EXPECT_NEAR(mirrored.fs, direct.fs, 1e-12);
    EXPECT_EQ(mirrored.polyline, direct.polyline);
}

TEST(BlockSearchRun, CancellingReturnsTheBestSoFar) {
    const RegionGeometry section = weak_layer_section();
    {
        // Cancelled while screening: nothing is judged and no final progress call is made.
        // The screen holds its workers until the first progress call, so that the screening cannot
        // finish before the cancel arrives however the threads are scheduled.
        std::vector<BlockSearchPhase> phases;
        std::atomic<bool> progress_seen{false};
        int calls = 0;
        const BlockScreen held_screen = [&](const std::vector<Slice> &slices) {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!progress_seen.load() && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return janbu_screen(slices);
        };
        const BlockSearchResult r = block_search(
            section, weak_layer_grids(), held_screen, mp_judge,
            [&](int, int) {
                progress_seen.store(true);
                return ++calls < 1;
            },
            [&](BlockSearchPhase p) { phases.push_back(p); });
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(r.found);
        EXPECT_EQ(r.judged, 0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(phases, std::vector<BlockSearchPhase>{BlockSearchPhase::screening});
        EXPECT_LT(r.evaluated, r.combinations);
    }
    {
        // Cancelled in the second judging batch: the first batch's best stands.
        BlockSearchParams params = weak_layer_grids();
        params.threads = 1;
        params.judge_minimum = 3;
        int judging_calls = 0;
        int judge_calls = 0;
        bool judging = false;
        int final_calls = 0;
        const BlockSearchResult r = block_search(
            section, params, janbu_screen,
            [&](const std::vector<Slice> &slices) {
                SurfaceVerdict v = mp_judge(slices);
                v.solved = v.solved && ++judge_calls > 3; // nothing in the first batch is accepted
                return v;
            },
            [&](int done, int total) {
                if (done == total)
                    ++final_calls;
                if (!judging)
                    return true;
                return ++judging_calls <= 4; // three tasks of the first batch, one of the second
            },
            [&](BlockSearchPhase p) { judging = p == BlockSearchPhase::judging; });
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(final_calls, 0);
        EXPECT_EQ(r.judged, 4);
        EXPECT_TRUE(r.found);
        expect_consistent_tallies(r);
    }
}

TEST(BlockSearchRun, CancelQueryAnswersWhileTheCandidatesAreFormed) {
    // One left point with 400,000 projection angles: forming alone takes seconds on one thread and
    // still most of one on two (the rays are found on the workers), before any progress or phase call.
    for (const int threads : {1, 2}) {
        const RegionGeometry section = weak_layer_section();
        BlockSearchParams params = weak_layer_grids();
        params.threads = threads;
        params.left.nx = 0;
        params.left.ny = 0;
        params.left.n_angle_div = 400000;
        params.right.nx = 0;
        params.right.ny = 0;
        params.right.n_angle_div = 0;
        int progress_calls = 0;
        std::vector<BlockSearchPhase> phases;
        cancel_test::CancelAfter cancel(cancel_test::cancel_delay);
        const BlockSearchResult r = block_search(
            section, params, janbu_screen, mp_judge,
            [&](int, int) {
                ++progress_calls;
                return true;
            },
            [&](BlockSearchPhase p) { phases.push_back(p); }, cancel.query());
        EXPECT_LT(cancel.cpu_seconds_since_cancel(), cancel_test::answer_within_cpu_seconds) << threads << " threads";
        EXPECT_TRUE(r.cancelled) << threads << " threads";
        EXPECT_FALSE(r.found) << threads << " threads";
        EXPECT_EQ(r.evaluated, 0) << threads << " threads";
        EXPECT_LT(r.combinations, 400001) << threads << " threads";
        EXPECT_EQ(progress_calls, 0) << threads << " threads"; // no final call either
        EXPECT_TRUE(phases.empty()) << threads << " threads";
    }
}

TEST(BlockSearchRun, CancelQueryThatNeverFiresChangesNothing) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    params.threads = 1; // progress before each task, so the sequence is fixed
    struct Run {
        BlockSearchResult result;
        std::vector<std::pair<int, int>> progress;
        std::vector<BlockSearchPhase> phases;
    };
    const auto run = [&](const CancelQuery &cancel) {
        Run out;
        out.result = block_search(
            section, params, janbu_screen, mp_judge,
            [&](int done, int total) {
                out.progress.emplace_back(done, total);
                return true;
            },
            [&](BlockSearchPhase p) { out.phases.push_back(p); }, cancel);
        return out;
    };
    const Run plain = run({});
    int asked = 0;
    const Run queried = run([&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(queried.progress, plain.progress);
    EXPECT_EQ(queried.phases, plain.phases);
    ASSERT_TRUE(queried.result.found);
    EXPECT_FALSE(queried.result.cancelled);
    EXPECT_EQ(queried.result.fs, plain.result.fs);
    EXPECT_EQ(queried.result.polyline, plain.result.polyline);
    EXPECT_EQ(queried.result.combinations, plain.result.combinations);
    EXPECT_EQ(queried.result.evaluated, plain.result.evaluated);
    EXPECT_EQ(queried.result.judged, plain.result.judged);
    EXPECT_GT(asked, queried.result.combinations); // every ray and pair, then every task
}

TEST(BlockSearchRun, ThrowingScreenOrJudgeCountsTheCandidateUnsolved) {
    const RegionGeometry section = weak_layer_section();
    std::atomic<int> calls{0};
    const BlockScreen flaky_screen = [&](const std::vector<Slice> &slices) -> std::optional<double> {
        if (calls.fetch_add(1) % 3 == 0)
            throw ComputationFailure("screen failed");
        return screen_with_janbu(slices, 0, 0);
    };
    const BlockSearchResult screened = block_search(section, weak_layer_grids(), flaky_screen, mp_judge, {});
    EXPECT_GT(screened.screen_failed, 0);
    EXPECT_TRUE(screened.found);

    BlockSearchParams params = weak_layer_grids();
    params.judge_in_order = false;
    const BlockSearchResult judged = block_search(
        section, params, janbu_screen,
        [](const std::vector<Slice> &) -> SurfaceVerdict { throw ComputationFailure("judge failed"); }, {});
    EXPECT_FALSE(judged.found);
    EXPECT_GT(judged.judged, 0);
    EXPECT_EQ(judged.unsolved, judged.judged);
    EXPECT_EQ(judged.solved, 0);
}

// A screen that runs a block search of its own on the search's thread works in storage of its own: the slices
// it was handed stay those of its candidate, and the outer search ends as it does alone.
TEST(BlockSearchRun, AScreenThatSearchesOnTheSameThreadLeavesTheCandidatesAlone) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    params.threads = 1;
    const BlockSearchResult alone = block_search(section, params, janbu_screen, mp_judge, {});
    int nested = 0;
    const BlockScreen searching_screen = [&](const std::vector<Slice> &slices) {
        const std::vector<Slice> before = slices;
        if (nested < 2) {
            ++nested;
            EXPECT_TRUE(block_search(section, params, janbu_screen, mp_judge, {}).found);
        }
        EXPECT_EQ(slices.size(), before.size());
        return screen_with_janbu(slices, 0, 0);
    };
    const BlockSearchResult with_nested = block_search(section, params, searching_screen, mp_judge, {});
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(with_nested.fs, alone.fs);
    EXPECT_EQ(with_nested.polyline, alone.polyline);
    EXPECT_EQ(with_nested.judged, alone.judged);
}

TEST(BlockSearchRun, DaylightingBaseFormsThreeVertexCandidates) {
    // Right points above the toe ground with rays that only rise into the air: the base itself must
    // come out of the face, so only [G, P, D] candidates are formed, once per (P, Q, left angle).
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    params.right = {70, 12, 70, 12, 80, 12, 0, 1, 10, 20, 1};
    const BlockSearchResult r = block_search(section, params, janbu_screen, mp_judge, {});
    EXPECT_EQ(r.combinations, 8 * 2 * 3 * 2);
    EXPECT_LE(r.evaluated, 8 * 2 * 3);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.polyline.size(), 3u);
    EXPECT_TRUE(std::isnan(r.right_angle));
    // The base comes out of the ground at its third vertex.
    EXPECT_NEAR(*section.ground_elevation_opt(r.polyline[2].first), r.polyline[2].second, 1e-9);
    EXPECT_GT(r.polyline[2].first, r.polyline[1].first);

    params.base_may_daylight = false;
    const BlockSearchResult none = block_search(section, params, janbu_screen, mp_judge, {});
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.evaluated, 0);
    EXPECT_EQ(none.combinations, r.combinations);
}

TEST(BlockSearchRun, NoCandidatesEndsWithAnEmptyProgressCall) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    std::swap(params.left, params.right); // every left point lies right of every right point
    std::vector<std::pair<int, int>> calls;
    const BlockSearchResult r = block_search(section, params, janbu_screen, mp_judge, [&](int d, int t) {
        calls.emplace_back(d, t);
        return true;
    });
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.combinations, 0);
    EXPECT_EQ(r.judged, 0);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST(BlockSearchRun, ALeftRayWithoutGroundFormsNoCombination) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    params.left.angle1 = 120, params.left.angle2 = 200, params.left.n_angle_div = 1; // 200: down and out
    const BlockSearchResult r = block_search(section, params, janbu_screen, mp_judge, {});
    EXPECT_EQ(r.combinations, 8 * 8 * 1 * 3);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.left_angle, 120);
}

TEST(BlockSearchRun, XLimitsExcludeEnds) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    const BlockSearchResult free_run = block_search(section, params, janbu_screen, mp_judge, {});
    ASSERT_TRUE(free_run.found);
    // Keep the left end half a metre left of the best one's.
    const double left_end = free_run.polyline.front().first;
    params.left_x_limits = {0, left_end - 0.5};
    params.right_x_limits = {std::numeric_limits<double>::quiet_NaN(), 1000}; // NaN never excludes
    const BlockSearchResult limited = block_search(section, params, janbu_screen, mp_judge, {});
    ASSERT_TRUE(limited.found);
    EXPECT_LE(limited.polyline.front().first, left_end - 0.5);
    EXPECT_GE(limited.fs, free_run.fs);
    EXPECT_LT(limited.admissible, free_run.admissible);
    EXPECT_EQ(limited.combinations, free_run.combinations);
}

// A search of many candidates leaves none of their storage behind once it has returned: the window runs its
// block searches on its own thread, whose storage lives as long as the program.
TEST(BlockSearchRun, ALargeSearchHoldsNoCandidateStorageAfterItReturns) {
    const RegionGeometry section = weak_layer_section();
    BlockSearchParams params = weak_layer_grids();
    params.left.nx = params.left.ny = params.right.nx = params.right.ny = 6;
    params.left.n_angle_div = params.right.n_angle_div = 9;
    params.threads = 1;
    const auto in_use = [] {
        const struct mallinfo2 m = mallinfo2();
        return static_cast<double>(m.uordblks + m.hblkhd);
    };
    const double before = in_use();
    // Cancelled at the first screening step: every candidate has been formed, none sliced.
    const BlockSearchResult r = block_search(section, params, janbu_screen, mp_judge, [](int, int) { return false; });
    const double held = in_use() - before;
    ASSERT_TRUE(r.cancelled);
    ASSERT_GT(r.combinations, 1 << 17) << "the fixture must form more candidates than a search keeps room for";
    EXPECT_LT(held, 2.0e6) << "bytes still held after a search of " << r.combinations << " combinations";
}

TEST(BlockSearchRun, ScreenAsJudgeLeavesNoGleTraces) {
    const RegionGeometry section = weak_layer_section();
    const BlockSearchResult r = block_search(section, weak_layer_grids(), janbu_screen, BlockProgress{});
    ASSERT_TRUE(r.found);
    EXPECT_FALSE(r.judged_in_order);
    EXPECT_FALSE(r.lambda);
    EXPECT_FALSE(r.method);
    EXPECT_TRUE(std::isnan(r.shift_from_lambda0));
    EXPECT_EQ(r.unsolved, 0);
    EXPECT_EQ(r.judged, r.admissible);
    EXPECT_FALSE(r.lowest_screen_fs); // nothing was screened
}

} // namespace
