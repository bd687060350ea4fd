// The mutation loops' time limit per input: an input that hangs ends the program with its
// description, and after an inner input ends the outer one is watched again.
#include "tests/support/input_watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using test_support::InputWatchdog;

TEST(InputWatchdogDeathTest, AHangingInputEndsTheProgramWithItsDescription) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputWatchdog dog(50ms);
            for (int i = 0; i < 100; ++i) {
                const auto quick = dog.input("quick " + std::to_string(i));
            }
            const auto timed = dog.input("section 7: a circle that never closes");
            std::this_thread::sleep_for(20s);
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "longer than the 0.05 s limit.*\nsection 7: a circle that never closes");
}

TEST(InputWatchdogDeathTest, AnOuterInputIsWatchedAgainWhenItsInnerInputEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            InputWatchdog dog(50ms);
            const auto outer = dog.input("the outer text");
            { const auto inner = dog.input("the inner text"); }
            std::this_thread::sleep_for(20s);
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "\nthe outer text");
}

} // namespace
