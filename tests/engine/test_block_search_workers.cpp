// The worker threads that searches borrow from the process: kept and lent again, never shared by two
// leases at once, and a job runs on exactly the workers the lease asked for.
#include "engine/block_search.h"
#include "engine/worker_threads.h"
#include "test_cancel_timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace slope_stability;

namespace {

// Runs one job on the lease and returns the workers' numbers and threads.
struct JobRecord {
    std::vector<int> workers;
    std::set<std::thread::id> threads;
};

JobRecord run_job(WorkerLease &lease) {
    JobRecord record;
    std::mutex mutex;
    const auto body = [&](int w) {
        const std::lock_guard<std::mutex> hold(mutex);
        record.workers.push_back(w);
        record.threads.insert(std::this_thread::get_id());
    };
    const WorkerBody work(body);
    lease.start(work);
    lease.wait();
    std::sort(record.workers.begin(), record.workers.end());
    return record;
}

TEST(WorkerLease, JobsRunOnTheSameThreadsAndOnlyOnTheWorkersAskedFor) {
    {
        WorkerLease lease(4);
        const JobRecord record = run_job(lease);
        EXPECT_EQ(record.workers, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(record.threads.size(), 4u);
        EXPECT_EQ(record.threads.count(std::this_thread::get_id()), 0u);
        EXPECT_EQ(run_job(lease).threads, record.threads);
    }
    // The ended lease's four idle threads may serve this one: only two of them may run.
    WorkerLease smaller(2);
    const JobRecord record = run_job(smaller);
    EXPECT_EQ(record.workers, (std::vector<int>{0, 1}));
    EXPECT_EQ(record.threads.size(), 2u);
}

TEST(WorkerLease, LeasesHeldAtOnceHaveThreadsOfTheirOwn) {
    WorkerLease a(3);
    WorkerLease b(3);
    // Both jobs wait until each has all its workers inside, so they must run side by side.
    std::atomic<int> inside{0};
    std::set<std::thread::id> seen_a;
    std::set<std::thread::id> seen_b;
    std::mutex mutex;
    const auto body_a = [&](int) {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            seen_a.insert(std::this_thread::get_id());
        }
        inside.fetch_add(1);
        while (inside.load() < 6)
            std::this_thread::yield();
    };
    const auto body_b = [&](int) {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            seen_b.insert(std::this_thread::get_id());
        }
        inside.fetch_add(1);
        while (inside.load() < 6)
            std::this_thread::yield();
    };
    const WorkerBody work_a(body_a);
    const WorkerBody work_b(body_b);
    a.start(work_a);
    b.start(work_b);
    a.wait();
    b.wait();
    EXPECT_TRUE(a.finished());
    EXPECT_EQ(seen_a.size(), 3u);
    EXPECT_EQ(seen_b.size(), 3u);
    for (const auto id : seen_a)
        EXPECT_EQ(seen_b.count(id), 0u);
}

double process_cpu_seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// A worker with nothing left to take sleeps until the next job: while one task of each run is held up, the others
// and the calling thread wait without burning a core. On a loaded machine the runs only last longer in wall time
// while the process's CPU time stays the same, so the ratio can only fall.
TEST(BlockRunner, IdleWorkersAndTheCallerSleepWhileATaskIsHeldUp) {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer's own bookkeeping at every wake-up costs about as much CPU as the spinning
    // this test looks for; the plain and address-sanitized builds measure it.
    GTEST_SKIP() << "CPU of waking threads is not measurable under the thread sanitizer";
#endif
    const std::vector<std::uint64_t> indices{0, 1, 2, 3};
    const auto one_held_up = [](std::uint64_t i) {
        if (i == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    ASSERT_TRUE(run_block_parallel(indices, 4, one_held_up, {})); // the workers are started

    const double cpu_before = process_cpu_seconds();
    const auto wall_before = std::chrono::steady_clock::now();
    for (int run = 0; run < 25; ++run)
        ASSERT_TRUE(run_block_parallel(indices, 4, one_held_up, {}));
    const double cpu = process_cpu_seconds() - cpu_before;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    // Spinning, three idle workers and the caller would use about three times the wall time (and a spin
    // of 2 ms before sleeping, 0.3 of it). The task is held up long (20 ms) so that what each run costs
    // once (the caller's short watch of the last tasks, wake-ups, the address sanitizer's bookkeeping at
    // each hand-over) stays a small share of the wall time even when a loaded machine delays the threads.
    EXPECT_LT(cpu, 0.25 * cancel_test::sanitizer_slowdown * wall) << "CPU " << cpu << " s over " << wall << " s";
}

} // namespace
