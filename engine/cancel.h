#pragma once
// The second way to stop a long run, beside its progress callback. Progress is reported per
// centre, entry point, candidate or sweep, and one of those can hold millions of trials; the
// cancel query is asked between two trials, so a Cancel button is answered within milliseconds
// without reporting progress more often than before.
#include <functional>

namespace slope_stability {

// Asked on the calling thread only (never on a worker), thousands of times a second: true ends
// the run as a progress callback's false does. Keep it cheap, e.g. the load of an atomic flag
// that the Cancel button sets. May be empty.
using CancelQuery = std::function<bool()>;

inline bool asked_to_cancel(const CancelQuery &cancel) {
    return cancel && cancel();
}

} // namespace slope_stability
