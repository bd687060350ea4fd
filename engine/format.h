#pragma once
// Locale-independent number text for the engine's messages: the process's C locale
// (which the window layer may take from the environment) never changes "1.5" into "1,5".
#include <string>

namespace slope_stability {

// Six (or the given) significant digits, the shorter of fixed and scientific notation (the printf %g rule).
std::string format_g(double value, int significant = 6);
// Six (or the given) decimals in fixed notation (the printf %f rule).
std::string format_f(double value, int decimals = 6);
// The same texts appended to `out`: a caller that reuses one string writes sentences without allocating.
void append_g(std::string &out, double value, int significant = 6);
void append_f(std::string &out, double value, int decimals = 6);

} // namespace slope_stability
