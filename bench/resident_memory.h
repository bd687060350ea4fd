#pragma once
// The process's resident set size, from the kernel's own count: what a benchmark of memory handed
// back compares before and after.
#include <fstream>

namespace bench_memory {

// Resident set size in kB.
inline long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

} // namespace bench_memory
