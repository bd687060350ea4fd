#pragma once
// Writing a window's choice into a record only when it changes the record: the records handed out
// for an edit are written as text again.
#include <cmath>
#include <type_traits>

namespace tarvelo {

// Writes value over held and answers whether that changed the record: a number with its sign, as
// the project text writes -0 otherwise than 0 (a NaN is never the same, so it always counts).
template <class T, class U> bool storeValue(T &held, const U &value) {
    const T stored = static_cast<T>(value);
    bool same = held == stored;
    if constexpr (std::is_floating_point_v<T>)
        same = same && std::signbit(held) == std::signbit(stored);
    held = stored;
    return !same;
}

} // namespace tarvelo
