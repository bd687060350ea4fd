// A number read from text is the whole text or nothing: never a part of it, never with a separator
// dropped, never a word the C library would take.
#include "engine/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

namespace {

using slope_stability::DecimalMark;
using slope_stability::read_number;

struct NumberCase {
    const char *text;
    std::optional<double> point;   // read with a full stop only
    std::optional<double> anyMark; // read with a decimal comma as well
};

class ReadNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, TakesTheWholeTextOrNothing) {
    const NumberCase &c = GetParam();
    const std::optional<double> point = read_number(c.text, DecimalMark::point);
    const std::optional<double> any = read_number(c.text, DecimalMark::point_or_comma);
    ASSERT_EQ(point.has_value(), c.point.has_value()) << c.text;
    ASSERT_EQ(any.has_value(), c.anyMark.has_value()) << c.text;
    if (point) {
        EXPECT_DOUBLE_EQ(*point, *c.point) << c.text;
    }
    if (any) {
        EXPECT_DOUBLE_EQ(*any, *c.anyMark) << c.text;
    }
}

const std::optional<double> none;

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumber,
    ::testing::Values(
        // Numbers as every reader writes them.
        NumberCase{"20", 20.0, 20.0}, NumberCase{"-3.5", -3.5, -3.5}, NumberCase{"+.5", 0.5, 0.5},
        NumberCase{"5.", 5.0, 5.0}, NumberCase{"1.5e-3", 0.0015, 0.0015}, NumberCase{"2E+2", 200.0, 200.0},
        NumberCase{"0", 0.0, 0.0}, NumberCase{"1e-400", 0.0, 0.0},
        NumberCase{"1.7976931348623157e308", 1.7976931348623157e308, 1.7976931348623157e308},
        // A decimal comma: a number only where the caller reads one, and then as the decimal mark.
        NumberCase{"3,5", none, 3.5}, NumberCase{"0,1", none, 0.1}, NumberCase{"1,234", none, 1.234},
        NumberCase{"-2,5e1", none, -25.0},
        // Never grouped, never two marks, never a part.
        NumberCase{"1,234.5", none, none}, NumberCase{"1.234,5", none, none}, NumberCase{"1,234,567", none, none},
        NumberCase{"1 234", none, none}, NumberCase{"20abc", none, none}, NumberCase{"3,5abc", none, none},
        NumberCase{"1e", none, none}, NumberCase{"1e+", none, none}, NumberCase{".", none, none},
        NumberCase{",5", none, 0.5}, NumberCase{"", none, none}, NumberCase{" 12", none, none},
        NumberCase{"12 ", none, none}, NumberCase{"--1", none, none}, NumberCase{"1-", none, none},
        // Words and forms the C library would read.
        NumberCase{"nan", none, none}, NumberCase{"NaN", none, none}, NumberCase{"inf", none, none},
        NumberCase{"-infinity", none, none}, NumberCase{"0x10", none, none}, NumberCase{"1e400", none, none},
        NumberCase{"-1e400", none, none}, NumberCase{"123456789e999999999999", none, none},
        NumberCase{"0.000e999999", 0.0, 0.0}));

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
    EXPECT_EQ(read_number("2,5", DecimalMark::point_or_comma), std::optional<double>(2.5));
    std::setlocale(LC_NUMERIC, previous.c_str());
}

} // namespace
