#pragma once
// Locale-independent number text for the engine's messages: the process's C locale
// (which the window layer may take from the environment) never changes "1.5" into "1,5".
#include <string>

namespace slope_stability {

// Six significant digits, the shorter of fixed and scientific notation (the printf %g rule).
std::string format_g(double value);
// Six decimals in fixed notation (the printf %f rule).
std::string format_f(double value);

} // namespace slope_stability
