// A number read from text is the whole text or nothing: never a part of it, never with a separator
// dropped, never a word the C library would take.
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

namespace {

using slope_stability::read_number;

struct NumberCase {
    const char *text;
    std::optional<double> value; // nothing: the text is no number
};

class ReadNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, TakesTheWholeTextOrNothing) {
    const NumberCase &c = GetParam();
    const std::optional<double> read = read_number(c.text);
    ASSERT_EQ(read.has_value(), c.value.has_value()) << c.text;
    if (read) {
        EXPECT_DOUBLE_EQ(*read, *c.value) << c.text;
    }
}

const std::optional<double> none;

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumber,
    ::testing::Values(
        // Numbers as every reader writes them.
        NumberCase{"20", 20.0}, NumberCase{"-3.5", -3.5}, NumberCase{"+.5", 0.5}, NumberCase{"5.", 5.0},
        NumberCase{"1.5e-3", 0.0015}, NumberCase{"2E+2", 200.0}, NumberCase{"0", 0.0}, NumberCase{"1e-400", 0.0},
        NumberCase{"1.7976931348623157e308", 1.7976931348623157e308},
        // A decimal comma is no number: "2,500" may mean 2500 or 2.5.
        NumberCase{"3,5", none}, NumberCase{"0,1", none}, NumberCase{"1,234", none}, NumberCase{"-2,5e1", none},
        NumberCase{",5", none},
        // Never grouped, never two marks, never a part.
        NumberCase{"1,234.5", none}, NumberCase{"1.234,5", none}, NumberCase{"1,234,567", none},
        NumberCase{"1 234", none}, NumberCase{"20abc", none}, NumberCase{"3,5abc", none}, NumberCase{"3.5.1", none},
        NumberCase{"1e", none}, NumberCase{"1e+", none}, NumberCase{".", none}, NumberCase{"", none},
        NumberCase{" 12", none}, NumberCase{"12 ", none}, NumberCase{"--1", none}, NumberCase{"1-", none},
        // Words and forms the C library would read.
        NumberCase{"nan", none}, NumberCase{"NaN", none}, NumberCase{"inf", none}, NumberCase{"-infinity", none},
        NumberCase{"0x10", none}, NumberCase{"1e400", none}, NumberCase{"-1e400", none},
        NumberCase{"123456789e999999999999", none}, NumberCase{"0.000e999999", 0.0}));

// A desktop set to a decimal comma changes what the C library reads; the reader stays the same.
TEST(ReadNumberIgnoresLocale, CommaDecimalLocaleReadsTheSame) {
    const char *candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"};
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool set = false;
    for (const char *name : candidates)
        set = set || std::setlocale(LC_NUMERIC, name) != nullptr;
    if (!set)
        GTEST_SKIP() << "no comma locale installed";
    EXPECT_EQ(read_number("2.5"), std::optional<double>(2.5));
    EXPECT_EQ(read_number("2,5"), std::nullopt);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

} // namespace
