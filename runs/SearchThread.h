#pragma once
// The thread the window's searches run on, kept from one search to the next. A search started on a
// thread of its own pays for the thread and finds the engine's per-thread working storage empty,
// case after case of a batch; on a machine with every core busy a new thread also waits its turn.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvelo {

class SearchThread {
public:
    SearchThread();
    // Waits for the task on the thread, if any, and ends the thread.
    ~SearchThread();
    SearchThread(const SearchThread &) = delete;
    SearchThread &operator=(const SearchThread &) = delete;

    // Hands task to the thread, which runs it and lets it go; false, with nothing handed over, while
    // an earlier task is still there. The task must not throw.
    bool start(std::function<void()> task);
    // Returns once the task handed over last has returned and been let go (at once when none was).
    void waitUntilIdle();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable signal_;
    std::function<void()> task_;
    bool busy_ = false; // from start until the task has been let go
    bool quit_ = false;
    std::thread thread_; // last: the loop reads the members above
};

} // namespace tarvelo
