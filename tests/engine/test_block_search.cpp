// The pieces of the block search: grids, angles, rays, the moment axis, mirroring, the judging
// order and the thread runner.
#include "engine/block_search.h"
#include "engine/geometry_region.h"
#include "test_block_search_fixture.h"
#include "test_cancel_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace slope_stability;

namespace {

using XY = std::pair<double, double>;

// Three corners define the grid: one side runs from the upper left to the lower left corner, and
// each row runs parallel to the line from the lower left to the lower right. n divisions give n +
// 1 points, so 3 by 3 divisions give 16.
TEST(BlockGrid, PointsRunRowByRowFromTheUpperLeftCorner) {
    BlockGrid grid;
    grid.ul_x = 0, grid.ul_y = 10, grid.ll_x = 0, grid.ll_y = 4, grid.lr_x = 9, grid.lr_y = 1;
    const auto points = grid_points(grid); // nx = ny = 3 by default
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(points[0], XY(0, 10));
    EXPECT_EQ(points[3], XY(9, 7));         // end of the first row: UL + (LR - LL)
    EXPECT_EQ(points[12], XY(0, 4));        // start of the last row: LL
    EXPECT_EQ(points[15], XY(9, 1));        // LR
    EXPECT_DOUBLE_EQ(points[5].first, 3.0); // row 1, column 1
    // One step down the side lowers y by (10 - 4) / 3 = 2 and one step along the row by (4 - 1) /
    // 3 = 1. Index 5 is row 1 times 4 points a row, plus column 1.
    EXPECT_DOUBLE_EQ(points[5].second, 10 - 2 - 1);

    grid.nx = 0, grid.ny = 0;
    EXPECT_EQ(grid_points(grid), std::vector<XY>{XY(0, 10)});
    // A negative count acts as 0. The result is a single row of two points, UL and UL + (9, -3),
    // so ny counts the steps along a row and nx the steps down the side; swapping them would give
    // (0, 4) as the second point.
    grid.nx = -2, grid.ny = 1;
    EXPECT_EQ(grid_points(grid), (std::vector<XY>{XY(0, 10), XY(9, 7)}));
}

// n divisions give n + 1 angles, both ends included. With zero or negative divisions the second
// angle is ignored, and a range may also run downwards, as from 150 to 110 in steps of -10.
TEST(BlockGrid, AnglesSpanTheRangeOrStayAtTheFirst) {
    struct Case {
        double a1, a2;
        int div;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, 45, 2, {0, 22.5, 45}},
        {0, 45, 0, {0}},
        {30, 60, -1, {30}},
        {150, 110, 4, {150, 140, 130, 120, 110}},
    };
    for (const auto &c : cases) {
        BlockGrid grid;
        grid.angle1 = c.a1, grid.angle2 = c.a2, grid.n_angle_div = c.div;
        EXPECT_EQ(grid_angles(grid), c.expected) << c.a1 << ".." << c.a2 << " / " << c.div;
    }
}

TEST(BlockGrid, AutoMomentAxisLiesAboveTheHigherEndOnTheChordsBisector) {
    // Both examples put the axis above the higher end by a quarter of the height difference: 20 +
    // 10 / 4 = 22.5, and below 8 + 8 / 4 = 10. The bisector through (20, 15) reaches that height
    // at x = 21.875.
    const XY axis = auto_moment_axis({0, 20}, {40, 10});
    EXPECT_DOUBLE_EQ(axis.second, 22.5);
    // Equidistant from both ends.
    EXPECT_NEAR(std::hypot(axis.first - 0, axis.second - 20), std::hypot(axis.first - 40, axis.second - 10), 1e-9);
    // The bisector of a vertical chord is level and never reaches the wanted height, so x simply
    // stays that of the chord.
    const XY vertical = auto_moment_axis({5, 0}, {5, 8});
    EXPECT_EQ(vertical, XY(5, 10));
}

// Mirroring changes the sign of x and makes the left grid the right one. Doing it twice must
// restore the record, otherwise a result found in the mirrored section could not be related to the
// grids as entered.
TEST(BlockGrid, MirroringExchangesTheGridsAndTwiceGivesTheRecordBack) {
    BlockSearchParams params = block_search_fixture::weak_layer_grids();
    params.axis_x = 12.5, params.axis_y = 30;
    params.left_x_limits = {5, 28};
    const BlockSearchParams once = mirror_block_params(params);
    // The upslope end's limits now bound the right end, in mirrored x; the unset ones stay unset.
    EXPECT_EQ(once.right_x_limits, XY(-28, -5));
    // Two equal limits mean that none is set, and a mirrored unset pair has to stay equal to keep
    // that meaning.
    EXPECT_EQ(once.left_x_limits.first, once.left_x_limits.second);
    // The corners keep their roles, so the mirrored grid has its upper left corner at -62, to the
    // right of its lower right corner at -72, and its rows run towards smaller x.
    EXPECT_DOUBLE_EQ(once.left.ul_x, -62);
    EXPECT_DOUBLE_EQ(once.left.lr_x, -72);
    EXPECT_DOUBLE_EQ(once.left.ul_y, 7.9);
    // Directions are mirrored as 180 minus the angle, so 165 here stands for 15 in the record as
    // entered.
    EXPECT_DOUBLE_EQ(once.left.angle1, 165);
    EXPECT_DOUBLE_EQ(once.right.angle2, 30);
    EXPECT_DOUBLE_EQ(once.axis_x, -12.5);
    EXPECT_DOUBLE_EQ(once.axis_y, 30);

    const BlockSearchParams twice = mirror_block_params(once);
    for (const auto *pair : {&twice.left, &twice.right}) {
        const BlockGrid &got = *pair;
        const BlockGrid &want = pair == &twice.left ? params.left : params.right;
        // The formed points and angles are compared, not the raw fields, because they are what a
        // search works with.
        EXPECT_EQ(grid_points(got), grid_points(want));
        EXPECT_EQ(grid_angles(got), grid_angles(want));
    }
    EXPECT_DOUBLE_EQ(twice.axis_x, params.axis_x);
    EXPECT_EQ(twice.left_x_limits, params.left_x_limits);
    EXPECT_EQ(twice.right_x_limits, params.right_x_limits);
}

TEST(BlockGrid, RayComesOutOfTheGroundOrHasNoAnswer) {
    const RegionGeometry section = block_search_fixture::weak_layer_section();
    // Straight up from under the crest: the ground at 20.
    const auto up = ray_to_ground(section, 10, 7.75, 90, 120);
    ASSERT_TRUE(up);
    EXPECT_NEAR(up->first, 10, 1e-9);
    EXPECT_NEAR(up->second, 20, 1e-9);
    // Toward the face at 45 degrees from under it: on the face y = 40 - x / 2.
    const auto face = ray_to_ground(section, 45, 5, 45, 120);
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->second, 40 - face->first / 2, 1e-9);
    EXPECT_NEAR(face->second - 5, face->first - 45, 1e-9);

    // A ray without an exit is an ordinary outcome and gives an empty result, not an exception, so
    // callers have to test it before use.
    EXPECT_FALSE(ray_to_ground(section, 10, 25, 90, 120)); // starts above the ground
    EXPECT_FALSE(ray_to_ground(section, 5, 5, 180, 120));  // leaves the section sideways
    EXPECT_FALSE(ray_to_ground(section, 10, 5, -90, 120)); // never comes out
}

TEST(BlockGrid, TooManyCombinationsAreRefusedBeforeAnythingIsFormed) {
    const RegionGeometry section = block_search_fixture::weak_layer_section();
    BlockSearchParams params = block_search_fixture::weak_layer_grids();
    const auto judge = [](const std::vector<Slice> &) { return SurfaceVerdict{}; };
    bool progressed = false;
    // Answers true to let the search go on, and leaves a mark if it is called at all, which shows
    // whether work began before the refusal.
    const auto progress = [&](int, int) { return progressed = true; };

    // The number of candidates has to be worked out from the counts alone: forming this grid first
    // would exhaust memory, and its product with even two points the other way no longer fits a
    // 32-bit int.
    params.left.nx = 2000000000; // would need billions of points
    try {
        block_search(section, params, BlockScreen{}, judge, progress);
        FAIL() << "an over-large grid was accepted";
    } catch (const std::invalid_argument &e) {
        // The window shows the sentence as it is: no function name in front of it.
        EXPECT_EQ(std::string(e.what()).rfind("The block grids and their projection angles could form up to ", 0), 0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("candidate surfaces, more than the two million"), std::string::npos)
            << e.what();
    }
    // 200 x 200 points, 11 x 11 angles, every left point left of every right point: 4.84 million.
    params = block_search_fixture::weak_layer_grids();
    // 9 and 19 divisions give 10 * 20 = 200 points a side and 10 divisions give 11 angles, so 200
    // * 200 * 11 * 11 = 4,840,000. No single count looks extreme here; only the product goes over
    // the limit.
    params.left.nx = 9, params.left.ny = 19, params.right.nx = 9, params.right.ny = 19;
    params.left.n_angle_div = 10, params.right.n_angle_div = 10;
    EXPECT_THROW(block_search(section, params, BlockScreen{}, judge, progress), std::invalid_argument);
    EXPECT_FALSE(progressed);

    // Grids of ordinary size but no judge: refused as well, and with the same exception type.
    EXPECT_THROW(block_search(section, block_search_fixture::weak_layer_grids(), BlockScreen{}, BlockJudge{}, {}),
                 std::invalid_argument);
}

TEST(BlockJudge, OnlyGleMethodsJudge) {
    try {
        // The slice list is empty too, yet the complaint must be about the method, so the method
        // is checked first.
        judge_with_gle({}, Method::bishop, 0, 0, 1e-5);
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "judge_with_gle: only Spencer and Morgenstern-Price are GLE methods");
    }
}

// --- Judging order ---

struct Recorder {
    std::vector<std::vector<std::uint64_t>> batches;
    // The returned function keeps a pointer to this recorder, which therefore has to outlive it.
    // Each call adds one batch of indices into the list of screen values, in the order judged.
    std::function<void(const std::vector<std::uint64_t> &)> judge() {
        return [this](const std::vector<std::uint64_t> &b) { batches.push_back(b); };
    }
};

TEST(BlockJudgingOrder, BatchesDoubleUntilOneIsAccepted) {
    std::vector<double> fs;
    // 7 and 30 share no factor, so i * 7 % 30 takes each value from 0 to 29 once: 30 distinct
    // screens from 2.00 to 2.29, out of order.
    for (int i = 0; i < 30; ++i)
        fs.push_back(2.0 + 0.01 * ((i * 7) % 30)); // a shuffled ramp
    Recorder recorder;
    // Nothing is ever accepted, so the judging has to go on until all 30 are used up.
    const auto judged = select_and_judge(fs, 0.1, 3, recorder.judge(), [](std::uint64_t) { return false; });
    std::vector<std::size_t> sizes;
    for (const auto &b : recorder.batches)
        sizes.push_back(b.size());
    // After the first batch each one is as large as all those before it together: 3, then 3, 6 and
    // 12, which makes 24, and the 6 that remain.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 3, 6, 12, 6})); // minimum, minimum, 2, 4 minimum, the rest
    ASSERT_EQ(judged.size(), 30u);
    for (std::size_t k = 1; k < judged.size(); ++k)
        EXPECT_LE(fs[judged[k - 1]], fs[judged[k]]);
}

TEST(BlockJudgingOrder, WindowAroundTheFirstAcceptedIncludesItsEdge) {
    const double t = 1.3;
    // Written as the same product that the window's limit is expected to be, so that both agree to
    // the last bit. A literal 1.43 could differ in rounding and fall just outside.
    const double edge = t * (1 + 0.1);
    // Index 0 is accepted; 3 sits exactly on the window's edge, 4 just above it.
    const std::vector<double> fs = {t, 1.35, 1.2, edge, std::nextafter(edge, 2.0), 5.0};
    Recorder recorder;
    // Sorted by screen value the order is 2, 0, 1, 3, 4, 5. The window is measured from the
    // accepted 1.3 and not from the lowest value 1.2, whose limit of 1.32 would shut out 1.35 and
    // the edge.
    const auto judged = select_and_judge(fs, 0.1, 2, recorder.judge(), [](std::uint64_t i) { return i == 0; });
    ASSERT_EQ(recorder.batches.size(), 2u);
    EXPECT_EQ(recorder.batches[0], (std::vector<std::uint64_t>{2, 0}));
    EXPECT_EQ(recorder.batches[1], (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(judged, (std::vector<std::uint64_t>{2, 0, 1, 3}));
}

TEST(BlockJudgingOrder, EdgeCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    {
        Recorder recorder;
        // NaN, zero, negative and infinite screens are all left out before judging. The judge must
        // not be called even with an empty batch, although the acceptance test here would say yes
        // to anything.
        EXPECT_TRUE(select_and_judge({nan, 0.0, -1.0, inf}, 0.1, 20, recorder.judge(), [](std::uint64_t) {
                        return true;
                    }).empty());
        EXPECT_TRUE(recorder.batches.empty());
    }
    for (int minimum : {0, -5}) {
        Recorder recorder;
        // Equal screens keep index order; a minimum below 1 acts as 1.
        select_and_judge({1.5, nan, 1.5, 1.0}, 0.0, minimum, recorder.judge(), [](std::uint64_t i) { return i == 0; });
        ASSERT_EQ(recorder.batches.size(), 3u) << minimum;
        EXPECT_EQ(recorder.batches[0], std::vector<std::uint64_t>{3});
        EXPECT_EQ(recorder.batches[1], std::vector<std::uint64_t>{0});
        EXPECT_EQ(recorder.batches[2], std::vector<std::uint64_t>{2}); // within a window of 0: equal screen F.S.
    }
}

// --- Runner ---

TEST(BlockRunner, OneThreadOrOneIndexRunsOnTheCallerWithProgressBeforeEachTask) {
    // One thread with three indices, then eight threads with a single index: neither is worth
    // starting a worker for. Since all runs on the calling thread, the event list needs no lock.
    for (const auto &[threads, indices] : {std::pair<int, std::vector<std::uint64_t>>{1, {4, 5, 6}},
                                           std::pair<int, std::vector<std::uint64_t>>{8, {9}}}) {
        std::vector<std::string> events;
        const auto caller = std::this_thread::get_id();
        const bool complete = run_block_parallel(
            indices, threads,
            [&](std::uint64_t i) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                events.push_back("task " + std::to_string(i));
            },
            [&](int done, int total) {
                events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
                return true;
            });
        EXPECT_TRUE(complete);
        std::vector<std::string> expected;
        // The count reported is the number of tasks already done, so three tasks give 0/3, 1/3 and
        // 2/3. No report of 3/3 follows the last one.
        for (std::size_t k = 0; k < indices.size(); ++k) {
            expected.push_back("progress " + std::to_string(k) + "/" + std::to_string(indices.size()));
            expected.push_back("task " + std::to_string(indices[k]));
        }
        EXPECT_EQ(events, expected);
    }
    // Progress is asked before the first task, so a false at once means that no task runs, and the
    // run counts as incomplete.
    int tasks = 0;
    EXPECT_FALSE(run_block_parallel(
        {1, 2}, 1, [&](std::uint64_t) { ++tasks; }, [](int, int) { return false; }));
    EXPECT_EQ(tasks, 0);
}

TEST(BlockRunner, WorkersTakeEveryIndexOnce) {
    std::vector<std::uint64_t> indices(500);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = 2 * i;
    // Twice as many slots as tasks: only even indices are handed out, so a hit on an odd slot
    // would reveal work on an index that was not in the list.
    std::vector<std::atomic<int>> seen(1000);
    std::mutex mutex;
    std::vector<std::thread::id> ids;
    // The counters are atomic, but the list of thread ids is a plain vector and needs the mutex.
    // The empty progress function is allowed and must not be called.
    const bool complete = run_block_parallel(indices, 4,
                                             [&](std::uint64_t i) {
                                                 seen[i].fetch_add(1);
                                                 std::lock_guard<std::mutex> lock(mutex);
                                                 ids.push_back(std::this_thread::get_id());
                                             },
                                             {});
    EXPECT_TRUE(complete);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].load(), i % 2 == 0 ? 1 : 0) << i;
    // With several workers the calling thread takes no task itself.
    for (const auto id : ids)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST(BlockRunner, CancelStopsNewWorkAndJoins) {
    std::vector<std::uint64_t> indices(400);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    // A plain int, so the count holds only as long as progress is not called from two threads at
    // once.
    int calls = 0;
    const bool complete = run_block_parallel(
        indices, 3,
        [&](std::uint64_t) {
            started.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            finished.fetch_add(1);
        },
        [&](int done, int total) {
            EXPECT_EQ(total, 400);
            EXPECT_GE(done, 0);
            // True on the first call and false on the second, so the stop comes while workers are
            // already busy.
            return ++calls < 2;
        });
    EXPECT_FALSE(complete);
    // Every started task finished before the runner returned, and most were never started.
    EXPECT_EQ(started.load(), finished.load());
    EXPECT_LT(started.load(), 400);
}

TEST(BlockRunner, CancelQueryStopsNewWorkBetweenProgressReports) {
    // One thread runs the tasks on the caller, three use workers; both paths have to notice the
    // cancel query.
    for (const int threads : {1, 3}) {
        // Four seconds of work on one thread; progress keeps answering true.
        std::vector<std::uint64_t> indices(400);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        std::atomic<int> started{0};
        std::atomic<int> finished{0};
        // Created inside the loop, so each thread count gets a timer of its own. Progress always
        // answers true here, which leaves the query as the only thing that can end the run early.
        cancel_test::CancelAfter cancel(cancel_test::cancel_delay);
        const bool complete = run_block_parallel(
            indices, threads,
            [&](std::uint64_t) {
                started.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                finished.fetch_add(1);
            },
            [](int, int) { return true; }, cancel.query());
        EXPECT_LT(cancel.cpu_seconds_since_cancel(), cancel_test::answer_within_cpu_seconds) << threads << " threads";
        EXPECT_FALSE(complete) << threads << " threads";
        EXPECT_EQ(started.load(), finished.load()) << threads << " threads";
        EXPECT_LT(started.load(), 400) << threads << " threads";
    }
}

TEST(BlockRunner, AWorkersExceptionStopsTheRunAndReachesTheCaller) {
    std::vector<std::uint64_t> indices(200);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    // An exception that leaves a std::thread's function ends the program, so the runner has to
    // catch it in the worker and throw it again on the calling thread. EXPECT_THROW also accepts a
    // type derived from std::runtime_error.
    EXPECT_THROW(run_block_parallel(indices, 4,
                                    [](std::uint64_t i) {
                                        if (i == 7)
                                            throw ComputationFailure("bad candidate");
                                    },
                                    {}),
                 std::runtime_error);
}

} // namespace
