#pragma once
// The largest coordinate, in metres either way, that any input takes (typed, pasted or imported).

namespace slope_stability {

// No section is this large, and a number such as 1e308 leaves the drawing without a scale and the
// searches without a finite range.
inline constexpr double kCoordinateLimit = 1e7;

} // namespace slope_stability
