/*
 * Checks that format_g and format_f give the text printf writes for %g and %f in the C locale.
 * Finite values run through a parameterized table, infinities and NaN through fixed strings. One
 * test switches the process-wide LC_NUMERIC and must restore it, because the table test compares
 * against snprintf, which follows that locale.
 */
#include "engine/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>

namespace {

struct FormatCase {
    double value;
    const char* g;
    const char* f;
};

class FormatMatchesPrintf : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatMatchesPrintf, InTheCLocale) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(slope_stability::format_g(c.value), c.g);
    EXPECT_EQ(slope_stability::format_f(c.value), c.f);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%g", c.value);
    EXPECT_EQ(slope_stability::format_g(c.value), buffer);
}

// Six significant digits turn 1234567 into 1.23457e+06; six decimals round -2.25e-7 to zero but
// keep its sign.
INSTANTIATE_TEST_SUITE_P(Values, FormatMatchesPrintf,
                         ::testing::Values(FormatCase{1.5, "1.5", "1.500000"}, FormatCase{0.0001, "0.0001", "0.000100"},
                                           FormatCase{-2.25e-7, "-2.25e-07", "-0.000000"},
                                           FormatCase{1234567.0, "1.23457e+06", "1234567.000000"},
                                           FormatCase{0.0, "0", "0.000000"}, FormatCase{100.0, "100", "100.000000"}));

// A comma locale is what a German desktop gives the Qt application; the engine's text must not follow it.
TEST(FormatIgnoresLocale, CommaDecimalLocaleKeepsThePoint) {
    const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
    // Copied because a later setlocale call may overwrite the string it returned.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    for (const char* name : candidates) {
        if (std::setlocale(LC_NUMERIC, name)) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%f", 1.5);
            // Stopping here leaves the comma locale active for the checks below.
            if (std::string(buffer) == "1,500000") { comma = true; break; }
        }
    }
    // EXPECT rather than ASSERT, so a failure still reaches the restore.
    EXPECT_EQ(slope_stability::format_f(1.5), "1.500000");
    EXPECT_EQ(slope_stability::format_g(1.5), "1.5");
    std::setlocale(LC_NUMERIC, previous.c_str());
    // Skips only after the checks have run and the locale is back.
    if (!comma) GTEST_SKIP() << "no comma-decimal locale is installed on this machine";
}

TEST(FormatSpecialValues, NanAndInfinityReadAsPrintfWrites) {
    EXPECT_EQ(slope_stability::format_g(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(slope_stability::format_f(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(slope_stability::format_g(std::numeric_limits<double>::quiet_NaN()), "nan");
}

} // namespace
