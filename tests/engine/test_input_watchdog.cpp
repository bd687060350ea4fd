// The mutation loops' CPU-time ceiling per input: an input that spins ends the program with its
// description, and after an inner input ends the outer one is watched again. A sleeping input
// spends no CPU time and so is not ended, however long the machine keeps it waiting.
#include "tests/support/input_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test_support::InputWatchdog;

// A loop that never ends on its own within the test: it burns CPU time for `cpu` at most.
void spin(std::chrono::nanoseconds cpu) {
    const test_support::ThreadCpuStopwatch spent;
    volatile unsigned long turns = 0;
    while (spent.elapsed() < cpu)
        turns = turns + 1;
}

TEST(InputWatchdogDeathTest, AHangingInputEndsTheProgramWithItsDescription) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputWatchdog dog(50ms);
            for (int i = 0; i < 100; ++i) {
                const auto quick = dog.input("quick " + std::to_string(i));
            }
            const auto timed = dog.input("section 7: a circle that never closes");
            spin(20s);
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "more than the 0.05 s ceiling.*\nsection 7: a circle that never closes");
}

TEST(InputWatchdogDeathTest, AnInputKeptWaitingByABusyMachineIsNotEnded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputWatchdog dog(50ms);
            {
                const auto waiting = dog.input("an input whose thread the machine does not schedule");
                std::this_thread::sleep_for(300ms); // wall time passes, CPU time does not
            }
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(InputWatchdogDeathTest, AnOuterInputIsWatchedAgainWhenItsInnerInputEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputWatchdog dog(50ms);
            const auto outer = dog.input("the outer text");
            { const auto inner = dog.input("the inner text"); }
            spin(20s);
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "\nthe outer text");
}

} // namespace
