/*
 * Runs one task at a time on a thread that outlives it. start stores the task and sets busy_, loop
 * takes it out and runs it, then clears busy_; one condition variable carries the wake-ups both
 * ways.
 */
#include "runs/SearchThread.h"

#include <utility>

namespace tarvelo {

SearchThread::SearchThread() : thread_([this] { loop(); }) {}

SearchThread::~SearchThread() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The task handed over last must end before quit_ is set: loop tests quit_ ahead of task_
        // and would drop a task still waiting.
        signal_.wait(lock, [this] { return !busy_; });
        quit_ = true;
    }
    signal_.notify_all();
    thread_.join();
}

bool SearchThread::start(std::function<void()> task) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (busy_)
            return false;
        busy_ = true;
        task_ = std::move(task);
    }
    signal_.notify_all();
    return true;
}

void SearchThread::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait(lock, [this] { return !busy_; });
}

void SearchThread::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        signal_.wait(lock, [this] { return quit_ || task_; });
        if (quit_)
            return;
        std::function<void()> task = std::move(task_);
        task_ = nullptr;
        // Unlocked while the task runs, so that start can answer false at once.
        lock.unlock();
        task();
        // What the task holds goes before the caller hears that it is over: it may refer to the
        // caller's own objects.
        task = nullptr;
        lock.lock();
        busy_ = false;
        signal_.notify_all();
    }
}

} // namespace tarvelo
