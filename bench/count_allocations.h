#pragma once
// Replaces the global operator new of one benchmark program with one that counts, per thread, the heap
// allocations it makes: include it in exactly one source file of the program.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace count_allocations {
inline thread_local long made = 0;
inline long now() {
    return made;
}
} // namespace count_allocations

// GCC pairs the inlined malloc and free across the replaced operators and warns of a mismatch that is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t size) {
    ++count_allocations::made;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete[](void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}
