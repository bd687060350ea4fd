#pragma once
// A Cancel button pressed from another thread after a delay, and the work the run did before it
// answered. The work is counted in CPU time of the whole process (the search's workers included):
// a loaded machine may leave a run unscheduled for any wall-clock time after the cancel, but a run
// that checks its cancel flag often spends little CPU time before it returns.
#include "engine/cancel.h"
#include "tests/support/cpu_time.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace cancel_test {

class CancelAfter {
public:
    explicit CancelAfter(std::chrono::milliseconds delay)
        : timer_([this, delay] {
              std::this_thread::sleep_for(delay);
              cancelled_at_ = test_support::processCpuTime();
              flag_.store(true);
          }) {}

    CancelAfter(const CancelAfter &) = delete;
    CancelAfter &operator=(const CancelAfter &) = delete;

    ~CancelAfter() {
        if (timer_.joinable())
            timer_.join();
    }

    slope_stability::CancelQuery query() {
        return [this] { return flag_.load(); };
    }

    // Call as soon as the run has returned: the CPU seconds the process spent since the cancel,
    // NaN when the run returned before it.
    double cpu_seconds_since_cancel() {
        const auto now = test_support::processCpuTime();
        const bool cancelled = flag_.load();
        timer_.join(); // cancelled_at_ is read only after the thread that wrote it has ended
        if (!cancelled)
            return std::numeric_limits<double>::quiet_NaN();
        return std::chrono::duration<double>(now - cancelled_at_).count();
    }

private:
    std::atomic<bool> flag_{false};
    test_support::CpuDuration cancelled_at_{};
    std::thread timer_; // last: it starts in the constructor and uses the members above
};

// How many times more CPU the sanitised builds spend on the same work: the thread sanitizer slows
// plain arithmetic five to fifteen times, the address sanitizer about twice.
#if defined(__SANITIZE_THREAD__)
constexpr double sanitizer_slowdown = 10.0;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double sanitizer_slowdown = 3.0;
#else
constexpr double sanitizer_slowdown = 1.0;
#endif

// A run cancelled after 0.2 s answers within half a second of a plain build's CPU time. A run that
// checks between trials answers in microseconds; the margin is for every worker of a threaded
// search finishing the task in hand.
constexpr std::chrono::milliseconds cancel_delay{200};
constexpr double answer_within_cpu_seconds = 0.5 * sanitizer_slowdown;

} // namespace cancel_test
