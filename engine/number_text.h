#pragma once
// Numbers read from text that a person or another program wrote: a file's field, a typed cell, a
// dimension. A text is one number, taken whole, or it is no number: "20abc" is not 20, "1,234" is
// never 1234, and words such as inf and nan are not numbers. Independent of the process's locale.
#include <optional>
#include <string_view>

namespace slope_stability {

// The number the whole of `text` writes: an optional sign, digits with at most one decimal point
// (and at least one digit), and an optional exponent ("1.5e-3"). No white space, no decimal
// comma, no digit grouping, no hexadecimal. Nothing when the text is anything else or its value
// lies beyond the largest double; a value below the smallest double is 0. The window's reader of
// typed numbers takes the same texts.
std::optional<double> read_number(std::string_view text);

} // namespace slope_stability
