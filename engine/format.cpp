/*
 * Turns doubles into text through std::to_chars, with the appending functions doing the work and
 * the returning ones wrapping them around an empty string; non-finite values branch off first to
 * fixed words.
 */
#include "engine/format.h"

#include <charconv>
#include <cmath>

namespace slope_stability {
namespace {

const char *special_text(double value) {
    // A NaN compares false with 0, so its sign has to come from the sign bit.
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

} // namespace

std::string format_g(double value, int significant) {
    std::string text;
    append_g(text, value, significant);
    return text;
}

std::string format_f(double value, int decimals) {
    std::string text;
    append_f(text, value, decimals);
    return text;
}

void append_g(std::string &out, double value, int significant) {
    if (!std::isfinite(value)) {
        out += special_text(value);
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
    // to_chars writes no terminating zero; result.ptr marks the end, so 1234567 at six digits
    // appends the 11 characters 1.23457e+06.
    out.append(buffer, result.ptr);
}

void append_f(std::string &out, double value, int decimals) {
    if (!std::isfinite(value)) {
        out += special_text(value);
        return;
    }
    // Fixed notation of a huge value can be long; 400 characters hold any double with a few decimals.
    char buffer[400];
    // The largest double has 309 digits before the point: with a sign, the point and six decimals,
    // 317 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    out.append(buffer, result.ptr);
}

} // namespace slope_stability
