#pragma once
// CPU time, for tests that must tell a hang or a runaway loop from a slow machine. A loaded machine
// (CI may give two cores to many jobs) stretches wall-clock time without bound, but the CPU time a
// piece of work takes does not change with what else runs beside it.
#include <pthread.h>
#include <time.h>

#include <chrono>

namespace test_support {

using CpuDuration = std::chrono::nanoseconds;

inline CpuDuration cpuTimeOf(clockid_t clock) {
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return CpuDuration::zero();
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The clock of the calling thread's CPU time, readable from any thread of the process while the
// calling thread lives.
inline clockid_t currentThreadCpuClock() {
    clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
        clock = CLOCK_THREAD_CPUTIME_ID;
    return clock;
}

inline CpuDuration threadCpuTime() { return cpuTimeOf(CLOCK_THREAD_CPUTIME_ID); }

// Every thread of the process together: for work spread over a search's workers.
inline CpuDuration processCpuTime() { return cpuTimeOf(CLOCK_PROCESS_CPUTIME_ID); }

// The CPU time the calling thread spent since construction.
class ThreadCpuStopwatch {
public:
    ThreadCpuStopwatch() : start_(threadCpuTime()) {}
    CpuDuration elapsed() const { return threadCpuTime() - start_; }
    double seconds() const { return std::chrono::duration<double>(elapsed()).count(); }

private:
    CpuDuration start_;
};

} // namespace test_support
