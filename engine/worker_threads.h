#pragma once
// Worker threads kept for the life of the process and lent to one search at a time, so that a search
// does not pay for starting and joining its threads every time it runs (on a busy or virtual machine
// that alone can cost milliseconds, more than a whole small search).
#include <chrono>
#include <memory>

namespace slope_stability {

class WorkerCrew;

// What each worker of a job runs, given its number: a reference to a callable the caller keeps alive
// until the job has finished.
class WorkerBody {
public:
    template <class F>
    explicit WorkerBody(const F &f)
        : context_(&f), call_([](const void *c, int worker) { (*static_cast<const F *>(c))(worker); }) {}
    void operator()(int worker) const { call_(context_, worker); }

private:
    const void *context_;
    void (*call_)(const void *, int);
};

// `count` worker threads taken from the process's idle ones (started when there are not enough) and
// given back when the lease ends, after its last job has finished. A lease runs one job at a time and
// is used from one thread.
class WorkerLease {
public:
    explicit WorkerLease(int count);
    ~WorkerLease();
    WorkerLease(const WorkerLease &) = delete;
    WorkerLease &operator=(const WorkerLease &) = delete;

    int size() const { return count_; }
    // Runs body(w) once on each worker w = 0 .. size() - 1. The body must not throw; it and what it
    // uses must outlive the job.
    void start(const WorkerBody &body);
    // Every body of the job has returned; what they wrote is then visible to the caller.
    bool finished() const;
    // Waits for the job to finish, at most `timeout`; true when it has.
    bool wait_for(std::chrono::microseconds timeout);
    void wait();

private:
    int count_;
    std::unique_ptr<WorkerCrew> crew_;
};

} // namespace slope_stability
