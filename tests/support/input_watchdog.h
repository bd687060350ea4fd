#pragma once
// A time limit per input for the mutation loops, in GoogleTest and QtTest programs alike. A loop
// names each input as it feeds it; an input still running after the limit ends the program with
// its description, so that a hang names the text or section that caused it instead of surfacing as
// a bare ctest timeout minutes later. An input that overruns the limit and then returns fails the
// same way.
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
    using Clock = std::chrono::steady_clock;

    // Two seconds: the slowest input of any loop takes a few milliseconds in an optimised build
    // and well under a second under the address and undefined-behaviour sanitizers; a hang is
    // minutes.
    explicit InputWatchdog(std::chrono::milliseconds limit = std::chrono::seconds(2))
        : limit_(limit), watcher_([this] { watch(); }) {}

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
        Clock::time_point started;
        std::string description;
    };

public:
    // Times one input from its construction to its destruction. Scopes nest: when an inner input
    // ends, the outer one is watched again, its clock counting from its own start.
    class Scope {
    public:
        Scope(InputWatchdog &dog, std::string description) : dog_(dog) {
            std::lock_guard<std::mutex> lock(dog_.mutex_);
            outer_ = dog_.current_;
            dog_.current_ = Input{true, Clock::now(), std::move(description)};
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        ~Scope() {
            std::lock_guard<std::mutex> lock(dog_.mutex_);
            const Clock::duration took = Clock::now() - dog_.current_.started;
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
            if (current_.running && Clock::now() - current_.started > limit_)
                fail(Clock::now() - current_.started);
            // Looking eight times a limit costs nothing and finds a hang within 1.125 limits.
            wake_.wait_for(lock, limit_ / 8);
        }
    }

    // Called with the mutex held. Ends the process: the input is still running on the test's own
    // thread (or ran too long), and no test framework can fail it from here.
    [[noreturn]] void fail(Clock::duration took) {
        std::fprintf(stderr, "\nFAIL: one input took %.2f s, longer than the %.2f s limit of an input:\n%s\n",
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
