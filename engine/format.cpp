#include "engine/format.h"

#include <charconv>
#include <cmath>

namespace slope_stability {
namespace {

std::string special_text(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

} // namespace

std::string format_g(double value, int significant) {
    if (!std::isfinite(value)) return special_text(value);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
    return std::string(buffer, result.ptr);
}

std::string format_f(double value, int decimals) {
    if (!std::isfinite(value)) return special_text(value);
    // Fixed notation of a huge value can be long; 400 characters hold any double with a few decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string(buffer, result.ptr);
}

} // namespace slope_stability
