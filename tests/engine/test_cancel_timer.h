#pragma once
// A Cancel button pressed from another thread after a delay, and the time the run took to answer it.
#include "engine/cancel.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace cancel_test {

class CancelAfter {
public:
    using Clock = std::chrono::steady_clock;

    explicit CancelAfter(std::chrono::milliseconds delay)
        : timer_([this, delay] {
              std::this_thread::sleep_for(delay);
              cancelled_at_ = Clock::now();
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

    // Call as soon as the run has returned: the seconds since the cancel, NaN when the run
    // returned before it.
    double seconds_since_cancel() {
        const auto now = Clock::now();
        const bool cancelled = flag_.load();
        timer_.join(); // cancelled_at_ is read only after the thread that wrote it has ended
        if (!cancelled)
            return std::numeric_limits<double>::quiet_NaN();
        return std::chrono::duration<double>(now - cancelled_at_).count();
    }

private:
    std::atomic<bool> flag_{false};
    Clock::time_point cancelled_at_;
    std::thread timer_; // last: it starts in the constructor and uses the members above
};

// The bound: a run cancelled after 0.2 s has returned 0.5 s later at the latest. A run
// that checks between trials answers in microseconds; the margin is for loaded or sanitised builds.
constexpr std::chrono::milliseconds cancel_delay{200};
constexpr double answer_within_seconds = 0.5;

} // namespace cancel_test
