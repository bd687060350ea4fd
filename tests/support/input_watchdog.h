#pragma once
// A CPU-time ceiling per input for the mutation loops, in GoogleTest and QtTest programs alike. A
// loop names each input as it feeds it; an input whose thread has spent more CPU time than the
// ceiling ends the program with its description, so that a hang names the text or section that
// caused it instead of surfacing as a bare ctest timeout minutes later. An input that overruns the
// ceiling and then returns fails the same way.
//
// CPU time, not the clock: CI may run on two loaded cores, where an input's wall-clock time grows
// without bound while the CPU time it needs stays what it is.
#include "tests/support/cpu_time.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace test_support {

class InputWatchdog {
public:
    // One minute of CPU: the slowest input of any loop takes a few milliseconds in an optimised
    // build and about a second under the address and undefined-behaviour sanitizers; only a loop
    // that does not end gets near it.
    explicit InputWatchdog(std::chrono::milliseconds ceiling = std::chrono::seconds(60))
        : limit_(ceiling), watcher_([this] { watch(); }) {}

    InputWatchdog(const InputWatchdog &) = delete;
    InputWatchdog &operator=(const InputWatchdog &) = delete;

    ~InputWatchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        watcher_.join();
    }

private:
    struct Input {
        bool running = false;
        clockid_t clock = CLOCK_THREAD_CPUTIME_ID; // the CPU clock of the thread that feeds it
        CpuDuration started{};
        std::string description;

        CpuDuration spent() const { return cpuTimeOf(clock) - started; }
    };

public:
    // Counts one input's CPU time from its construction to its destruction, on the thread that
    // makes it. Scopes nest: when an inner input ends, the outer one is watched again, its CPU
    // time counting from its own start.
    class Scope {
    public:
        Scope(InputWatchdog &dog, std::string description) : dog_(dog) {
            const clockid_t clock = currentThreadCpuClock();
            std::lock_guard<std::mutex> lock(dog_.mutex_);
            outer_ = dog_.current_;
            dog_.current_ = Input{true, clock, cpuTimeOf(clock), std::move(description)};
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        ~Scope() {
            std::lock_guard<std::mutex> lock(dog_.mutex_);
            const CpuDuration took = dog_.current_.spent();
            if (took > dog_.limit_)
                dog_.fail(took);
            dog_.current_ = std::move(outer_);
        }

    private:
        InputWatchdog &dog_;
        Input outer_;
    };

    Scope input(std::string description) { return Scope(*this, std::move(description)); }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_) {
            if (current_.running) {
                const CpuDuration took = current_.spent();
                if (took > limit_)
                    fail(took);
            }
            // Looking eight times a ceiling costs nothing and finds a hang within 1.125 ceilings.
            wake_.wait_for(lock, limit_ / 8);
        }
    }

    // Called with the mutex held. Ends the process: the input is still running on the test's own
    // thread (or ran too long), and no test framework can fail it from here.
    [[noreturn]] void fail(CpuDuration took) {
        std::fprintf(stderr,
                     "\nFAIL: one input took %.2f s of CPU time, more than the %.2f s ceiling of an input:\n%s\n",
                     std::chrono::duration<double>(took).count(), std::chrono::duration<double>(limit_).count(),
                     current_.description.c_str());
        std::fflush(nullptr); // what the test framework printed so far, then this

        std::_Exit(EXIT_FAILURE);
    }

    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Input current_;
    bool stopping_ = false;
    std::thread watcher_; // last: it starts in the constructor and uses the members above
};

} // namespace test_support
