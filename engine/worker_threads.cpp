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

// Threads that wait for a job, run their part of it and wait again. A worker between jobs sleeps on a condition
// variable, never spinning: a spinning worker burns a core that the other workers of the job, or another program,
// could use, and a search hands out its jobs with gaps long enough that the spinning cost more than the waking.
// The last one out of a job takes a lock to say so.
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
            body_.store(&body, std::memory_order_relaxed);
            active_.store(use, std::memory_order_relaxed);
            const std::uint64_t generation = generation_of(job_.load(std::memory_order_relaxed)) + 1;
            job_.store(generation << use_bits | static_cast<std::uint64_t>(use), std::memory_order_release);
        }
        start_signal_.notify_all();
    }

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
    // A job is its generation and the number of workers it uses in one word, so that a worker reads both
    // at once. Its body cannot change before every worker it uses has finished with it.
    static constexpr int use_bits = 24;
    static std::uint64_t generation_of(std::uint64_t job) { return job >> use_bits; }
    static int use_of(std::uint64_t job) { return static_cast<int>(job & ((std::uint64_t{1} << use_bits) - 1)); }

    void work(int w) {
        std::uint64_t seen = 0;
        while (true) {
            std::uint64_t job = 0;
            {
                std::unique_lock<std::mutex> hold(mutex_);
                start_signal_.wait(hold, [&] {
                    job = job_.load(std::memory_order_relaxed);
                    return quit_ || generation_of(job) != seen;
                });
                if (quit_)
                    return;
            }
            seen = generation_of(job);
            if (w >= use_of(job))
                continue; // a job for fewer workers than the crew has
            (*body_.load(std::memory_order_relaxed))(w);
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
    bool quit_ = false;
    // Set under the mutex; read by the workers under it, or after it.
    std::atomic<std::uint64_t> job_{0};
    std::atomic<const WorkerBody *> body_{nullptr};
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
    crew_->wait();
    shelf().give_back(std::move(crew_));
}

void WorkerLease::start(const WorkerBody &body) {
    if (crew_)
        crew_->start(body, count_);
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
