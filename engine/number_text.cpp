/*
 * Accepts a text as a double only when the whole of it is one plain decimal number. read_number
 * walks the sign, digits, point and exponent itself, then gives the unsigned part to
 * std::from_chars for the value. Only when from_chars finds that value out of range does
 * leading_exponent decide between too large, which is refused, and too small, which becomes zero.
 */
#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace slope_stability {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal exponent of a well-formed number's leading non-zero digit (12.5 gives 1, 0.03 gives
// -2), with the written exponent clamped: enough to tell an overflow from an underflow.
long leading_exponent(std::string_view mantissa, long written) {
    const std::size_t mark = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, mark);
    std::size_t i = 0;
    while (i < whole.size() && whole[i] == '0')
        ++i;
    // For 12.5 two digits stand before the point and none is a leading zero, so the result is
    // written + 2 - 1.
    if (i < whole.size())
        return written + static_cast<long>(whole.size() - i) - 1;
    if (mark == std::string_view::npos)
        return std::numeric_limits<long>::min();
    for (std::size_t j = mark + 1; j < mantissa.size(); ++j) {
        // For 0.03 the point is at index 1 and the 3 at index 3, so the result is written - 2.
        if (mantissa[j] != '0')
            return written - static_cast<long>(j - mark);
    }
    return std::numeric_limits<long>::min(); // zero
}

} // namespace

std::optional<double> read_number(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t mantissa_start = i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // A lone sign, "." or "e5" ends here, while "5." and ".5" go on, since one digit on either
    // side of the point is enough.
    if (digits == 0)
        return std::nullopt;
    const std::size_t mantissa_end = i;
    long written = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            exponent_negative = text[i++] == '-';
        if (i >= text.size() || !is_digit(text[i]))
            return std::nullopt;
        while (i < text.size() && is_digit(text[i])) {
            // The cap keeps the next step at 1000000009 at most, which fits even a 32-bit long
            // however many exponent digits follow.
            written = std::min(100000000L, written * 10 + (text[i] - '0'));
            ++i;
        }
        if (exponent_negative)
            written = -written;
    }
    if (i != text.size())
        return std::nullopt;

    // from_chars takes no sign of its own.
    const std::string number(text.substr(mantissa_start));
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars gives the same error for overflow and underflow and leaves value unset, so the
    // text itself has to tell them apart.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view mantissa = text.substr(mantissa_start, mantissa_end - mantissa_start);
        if (leading_exponent(mantissa, written) >= 0)
            return std::nullopt; // beyond the largest double
        value = 0.0;             // below the smallest: as good as zero
    } else if (result.ec != std::errc() || result.ptr != number.data() + number.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace slope_stability
