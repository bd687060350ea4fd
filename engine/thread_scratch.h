#pragma once
// A thread's own working storage of one kind, lent to one user at a time and kept from one search to the next, so
// that a search's candidates reuse storage grown by an earlier search instead of allocating again.
#include <memory>

namespace slope_stability {

// Lends the calling thread's T for the lease's life. A user that asks while the thread's T is lent (a caller's
// callback that starts a search of its own) gets a fresh T of its own.
template <class T> class ThreadScratch {
public:
    ThreadScratch() {
        thread_local Slot slot;
        if (slot.in_use) {
            own_ = std::make_unique<T>();
            value_ = own_.get();
        } else {
            slot.in_use = true;
            in_use_ = &slot.in_use;
            value_ = &slot.value;
        }
    }
    ~ThreadScratch() {
        if (in_use_)
            *in_use_ = false;
    }
    ThreadScratch(const ThreadScratch &) = delete;
    ThreadScratch &operator=(const ThreadScratch &) = delete;
    T &operator*() const { return *value_; }
    T *operator->() const { return value_; }

private:
    struct Slot {
        T value;
        bool in_use = false;
    };
    std::unique_ptr<T> own_;
    T *value_ = nullptr;
    bool *in_use_ = nullptr;
};

} // namespace slope_stability
