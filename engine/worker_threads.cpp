#include "engine/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace slope_stability {

// Threads that wait for a job, run their part of it and wait again. A job costs each worker one lock
// to pick it up and the last one out a lock to say so; nothing in between.
class WorkerCrew {
public:
    explicit WorkerCrew(int count) {
        threads_.reserve(static_cast<std::size_t>(count));
        try {
            for (int w = 0; w < count; ++w)
                threads_.emplace_back([this, w] { work(w); });
        } catch (...) {
            shut_down();
            throw;
        }
    }
    WorkerCrew(const WorkerCrew &) = delete;
    WorkerCrew &operator=(const WorkerCrew &) = delete;
    ~WorkerCrew() { shut_down(); }

    int size() const { return static_cast<int>(threads_.size()); }

    void start(const WorkerBody &body, int use) {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            body_ = &body;
            use_ = use;
            active_.store(use, std::memory_order_relaxed);
            generation_.store(generation_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }
        start_signal_.notify_all();
    }

    void stay_awake(bool awake) { awake_.store(awake, std::memory_order_relaxed); }

    bool finished() const { return active_.load(std::memory_order_acquire) == 0; }

    bool wait_for(std::chrono::microseconds timeout) {
        std::unique_lock<std::mutex> hold(mutex_);
        return end_signal_.wait_for(hold, timeout, [&] { return finished(); });
    }

    void wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        end_signal_.wait(hold, [&] { return finished(); });
    }

private:
    // While the lease keeps its workers awake, a worker waits for the next job spinning, for a while: the
    // jobs of one search follow each other within microseconds, and being woken costs a worker far more
    // than that on a busy or virtual machine, every worker of every job.
    void await_job(std::uint64_t seen) const {
        using clock = std::chrono::steady_clock;
        constexpr auto longest = std::chrono::milliseconds(2);
        auto give_up = clock::time_point::max();
        for (unsigned spins = 1; awake_.load(std::memory_order_relaxed); ++spins) {
            if (generation_.load(std::memory_order_acquire) != seen)
                return;
            if (spins % 64 == 0) {
                const auto now = clock::now();
                if (give_up == clock::time_point::max())
                    give_up = now + longest;
                else if (now >= give_up)
                    return;
                std::this_thread::yield();
            }
        }
    }

    void work(int w) {
        std::uint64_t seen = 0;
        while (true) {
            const WorkerBody *body = nullptr;
            await_job(seen);
            {
                std::unique_lock<std::mutex> hold(mutex_);
                start_signal_.wait(hold, [&] { return quit_ || generation_.load(std::memory_order_relaxed) != seen; });
                if (quit_)
                    return;
                seen = generation_.load(std::memory_order_relaxed);
                if (w >= use_)
                    continue; // a job for fewer workers than the crew has
                body = body_;
            }
            (*body)(w);
            if (active_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                { const std::lock_guard<std::mutex> hold(mutex_); }
                end_signal_.notify_all();
            }
        }
    }

    void shut_down() {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            quit_ = true;
        }
        start_signal_.notify_all();
        for (auto &thread : threads_)
            if (thread.joinable())
                thread.join();
    }

    std::vector<std::thread> threads_;
    std::atomic<int> active_{0};
    std::mutex mutex_;
    std::condition_variable start_signal_;
    std::condition_variable end_signal_;
    // Written under the mutex; read without it only by a worker awaiting its next job awake.
    alignas(64) std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> awake_{false};
    bool quit_ = false;
    int use_ = 0;
    const WorkerBody *body_ = nullptr;
};

namespace {

// The idle crews. A few are kept, for searches that run side by side; the smallest go first.
class Shelf {
public:
    std::unique_ptr<WorkerCrew> take(int count) {
        const std::lock_guard<std::mutex> hold(mutex_);
        std::size_t best = idle_.size();
        for (std::size_t i = 0; i < idle_.size(); ++i)
            if (idle_[i]->size() >= count && (best == idle_.size() || idle_[i]->size() < idle_[best]->size()))
                best = i;
        if (best == idle_.size())
            return nullptr;
        std::unique_ptr<WorkerCrew> crew = std::move(idle_[best]);
        idle_.erase(idle_.begin() + static_cast<std::ptrdiff_t>(best));
        return crew;
    }

    void give_back(std::unique_ptr<WorkerCrew> crew) {
        std::unique_ptr<WorkerCrew> dropped;
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            idle_.push_back(std::move(crew));
            if (idle_.size() > kept) {
                const auto smallest =
                    std::min_element(idle_.begin(), idle_.end(),
                                     [](const std::unique_ptr<WorkerCrew> &a, const std::unique_ptr<WorkerCrew> &b) {
                                         return a->size() < b->size();
                                     });
                dropped = std::move(*smallest);
                idle_.erase(smallest);
            }
        }
        // Joined outside the lock: `dropped` ends here.
    }

private:
    static constexpr std::size_t kept = 4;
    std::mutex mutex_;
    std::vector<std::unique_ptr<WorkerCrew>> idle_;
};

Shelf &shelf() {
    // Ended at exit, when its idle crews are joined.
    static Shelf instance;
    return instance;
}

} // namespace

WorkerLease::WorkerLease(int count) : count_(std::max(count, 0)) {
    if (count_ == 0)
        return;
    crew_ = shelf().take(count_);
    if (!crew_)
        crew_ = std::make_unique<WorkerCrew>(count_);
}

WorkerLease::~WorkerLease() {
    if (!crew_)
        return;
    crew_->stay_awake(false);
    crew_->wait();
    shelf().give_back(std::move(crew_));
}

void WorkerLease::start(const WorkerBody &body) {
    if (crew_)
        crew_->start(body, count_);
}

void WorkerLease::stay_awake(bool awake) {
    if (crew_)
        crew_->stay_awake(awake);
}

bool WorkerLease::finished() const {
    return !crew_ || crew_->finished();
}

bool WorkerLease::wait_for(std::chrono::microseconds timeout) {
    return !crew_ || crew_->wait_for(timeout);
}

void WorkerLease::wait() {
    if (crew_)
        crew_->wait();
}

} // namespace slope_stability
