// Verification of candidate circles by Spencer and Morgenstern-Price on worker threads.
// The calling thread alone slices and hooks (so neither the engine nor the hook has to be safe
// for concurrent use); the workers only solve slices they own.
#include "engine/geometry.h"
#include "engine/search_internal.h"
#include "engine/worker_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace slope_stability {
namespace {

// The shared state of one run. The calling thread's frame owns it and always waits for the workers
// to leave the run before leaving, whatever way it leaves. The calling thread puts prepared items in
// a ring of slots and publishes them through a counter; a worker claims the next published item from
// another counter, solves it and raises its done flag. None of that takes a lock: a worker takes the
// lock only to sleep when nothing is published, and to wake the calling thread when it finished the
// very item the calling thread sleeps on.
class WorkerPool {
public:
    WorkerPool(int count, std::size_t ring, const std::function<void(int, std::vector<Slice> &)> &solve)
        : count_(count), done_(new std::atomic<unsigned char>[static_cast<std::size_t>(count)]()),
          ring_(std::max<std::size_t>(ring, 1)), solve_(solve) {}

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    ~WorkerPool() { stop_and_join(); }

    void start(unsigned workers) {
        lease_ = std::make_unique<WorkerLease>(static_cast<int>(workers));
        lease_->start(body_);
    }

    // Publishes item `index` (the next one in order). Its slot is free: the item a ring's length
    // before it is done, as the caller prepares no further ahead of the done prefix.
    void offer(int index, std::vector<Slice> &&slices) {
        ring_[static_cast<std::size_t>(index) % ring_.size()].swap(slices);
        published_.store(index + 1, std::memory_order_seq_cst);
        if (sleepers_.load(std::memory_order_seq_cst) > 0) {
            { const std::lock_guard<std::mutex> lock(mutex_); }
            wake_.notify_one();
        }
    }

    // Waits at most 50 ms for item `prefix` and returns the new done prefix.
    int wait_for_prefix(int prefix) {
        if (prefix < count_ && !is_done(prefix)) {
            awaited_.store(prefix, std::memory_order_seq_cst);
            std::unique_lock<std::mutex> lock(mutex_);
            caller_signal_.wait_for(lock, std::chrono::milliseconds(50), [&] {
                return done_[static_cast<std::size_t>(prefix)].load(std::memory_order_seq_cst) != 0;
            });
            awaited_.store(-1, std::memory_order_relaxed);
        }
        while (prefix < count_ && is_done(prefix))
            ++prefix;
        if (failed_.load(std::memory_order_seq_cst)) {
            const std::lock_guard<std::mutex> lock(mutex_);
            std::rethrow_exception(failure_);
        }
        return prefix;
    }

    void stop_and_join() {
        stop_.store(true, std::memory_order_seq_cst);
        { const std::lock_guard<std::mutex> lock(mutex_); }
        wake_.notify_all();
        // The workers go back to the process's idle ones once they have left the run.
        lease_.reset();
    }

private:
    bool is_done(int index) const {
        return done_[static_cast<std::size_t>(index)].load(std::memory_order_acquire) != 0;
    }

    // The next published item, or -1 when the run is over or stopped. Sleeps while there is none.
    int claim() {
        while (true) {
            if (stop_.load(std::memory_order_relaxed))
                return -1;
            int next = claimed_.load(std::memory_order_relaxed);
            if (next >= count_)
                return -1;
            if (next < published_.load(std::memory_order_acquire)) {
                if (claimed_.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel))
                    return next;
                continue;
            }
            // Counted as a sleeper before the last look, so that an item published after it wakes us.
            sleepers_.fetch_add(1, std::memory_order_seq_cst);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] {
                    return stop_.load(std::memory_order_seq_cst) ||
                           claimed_.load(std::memory_order_seq_cst) < published_.load(std::memory_order_seq_cst) ||
                           claimed_.load(std::memory_order_seq_cst) >= count_;
                });
            }
            sleepers_.fetch_sub(1, std::memory_order_seq_cst);
        }
    }

    void work(int) {
        std::vector<Slice> slices;
        for (int index = claim(); index >= 0; index = claim()) {
            slices.clear();
            slices.swap(ring_[static_cast<std::size_t>(index) % ring_.size()]);
            // A solve in progress always finishes. A refusal the solver lets through leaves the item
            // unsolved; anything else (memory running out) is handed to the calling thread, since an
            // exception escaping a worker would end the process.
            if (!slices.empty()) {
                try {
                    solve_(index, slices);
                } catch (const EngineFailure &) {
                } catch (...) {
                    const std::lock_guard<std::mutex> lock(mutex_);
                    if (!failure_)
                        failure_ = std::current_exception();
                    failed_.store(true, std::memory_order_seq_cst);
                }
            }
            done_[static_cast<std::size_t>(index)].store(1, std::memory_order_seq_cst);
            if (awaited_.load(std::memory_order_seq_cst) == index) {
                { const std::lock_guard<std::mutex> lock(mutex_); }
                caller_signal_.notify_one();
            }
        }
    }

    const int count_;
    const std::unique_ptr<std::atomic<unsigned char>[]> done_;
    std::vector<std::vector<Slice>> ring_;
    alignas(64) std::atomic<int> published_{0};
    alignas(64) std::atomic<int> claimed_{0};
    alignas(64) std::atomic<int> sleepers_{0};
    std::atomic<int> awaited_{-1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_; // the first failure that is not a refusal, under mutex_
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable caller_signal_;
    const std::function<void(int, std::vector<Slice> &)> &solve_;
    const std::function<void(int)> work_ = [this](int w) { work(w); };
    const WorkerBody body_{work_};
    std::unique_ptr<WorkerLease> lease_;
};

bool finite_answer(const MethodResult &result) {
    return std::isfinite(result.fs);
}

// Asks the cancel query now, or once in every cancel_poll_stride steps.
class CancelPoll {
public:
    explicit CancelPoll(const CancelQuery &cancel) : cancel_(cancel) {}

    void now() const {
        if (asked_to_cancel(cancel_))
            throw SearchCancelled();
    }

    void step() {
        if (++steps_ == cancel_poll_stride) {
            steps_ = 0;
            now();
        }
    }

private:
    const CancelQuery &cancel_;
    std::size_t steps_ = 0;
};

// One candidate as the ordering sees it: its F.S., the micrometre key of its circle and where it was found.
struct CandidateKey {
    double fs = 0.0;
    long long xc = 0;
    long long yc = 0;
    long long radius = 0;
    std::size_t found = 0;
};

// Lowest F.S. first, equal ones in the order found: the order of a stable sort, as a strict total order.
bool lower_fs(const CandidateKey &a, const CandidateKey &b) {
    return a.fs < b.fs || (a.fs == b.fs && a.found < b.found);
}

// The same circle together, and within it the order of lower_fs.
bool same_circle_lower_fs(const CandidateKey &a, const CandidateKey &b) {
    if (a.xc != b.xc)
        return a.xc < b.xc;
    if (a.yc != b.yc)
        return a.yc < b.yc;
    if (a.radius != b.radius)
        return a.radius < b.radius;
    return lower_fs(a, b);
}

// Sorts by `less`, a strict total order, in runs of the poll stride merged pairwise, so that the cancel query is
// asked after every run and every stride of merged items: one std::sort over a million items would not ask it for
// a second or more.
template <class Less> void sort_asking(std::vector<CandidateKey> &items, const Less &less, CancelPoll &poll) {
    const std::size_t n = items.size();
    const std::size_t run = cancel_poll_stride;
    for (std::size_t lo = 0; lo < n; lo += run) {
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(lo),
                  items.begin() + static_cast<std::ptrdiff_t>(std::min(n, lo + run)), less);
        poll.now();
    }
    if (n <= run)
        return;
    // Filled by push_back, pass after pass from the first item to the last: memory reserved, not written ahead,
    // so that the pages of a large list are touched a stride at a time rather than all before the next ask.
    std::vector<CandidateKey> merged;
    merged.reserve(n);
    for (std::size_t width = run; width < n; width *= 2) {
        merged.clear();
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(n, lo + width);
            const std::size_t hi = std::min(n, lo + 2 * width);
            std::size_t a = lo;
            std::size_t b = mid;
            while (a < mid || b < hi) {
                merged.push_back((b < hi && (a >= mid || less(items[b], items[a]))) ? items[b++] : items[a++]);
                poll.step();
            }
        }
        items.swap(merged);
    }
}

} // namespace

void order_candidates(std::vector<TrialResult> &candidates, const CancelQuery &cancel) {
    CancelPoll poll(cancel);
    poll.now(); // the scan has just ended: a Cancel pressed during its last trials is seen before any more work
    std::vector<CandidateKey> keys;
    keys.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const TrialResult &c = candidates[i];
        // A NaN would break the total order the sorts rely on; the screen accepts none, so it only goes last.
        keys.push_back({std::isnan(c.fs) ? std::numeric_limits<double>::infinity() : c.fs, std::llround(c.xc * 1e6),
                        std::llround(c.yc * 1e6), std::llround(c.radius * 1e6), i});
        poll.step();
    }
    // The first of each circle in F.S. order stays; then the kept ones go back into F.S. order.
    sort_asking(keys, same_circle_lower_fs, poll);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const CandidateKey &k = keys[i];
        if (kept == 0 || k.xc != keys[kept - 1].xc || k.yc != keys[kept - 1].yc || k.radius != keys[kept - 1].radius)
            keys[kept++] = k;
        poll.step();
    }
    keys.resize(kept);
    sort_asking(keys, lower_fs, poll);
    std::vector<TrialResult> unique;
    unique.reserve(kept);
    for (const CandidateKey &k : keys) {
        unique.push_back(candidates[k.found]);
        poll.step();
    }
    candidates.swap(unique);
}

CandidateList::CandidateList(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

// Kept: for each circle its lowest rank so far, and of those the `capacity` lowest. A circle's first copy let go
// ranked above everything kept from then on, and a later copy ranks above it: nothing let go is ever owed a place.
void CandidateList::add(const TrialResult &candidate) {
    const Rank rank{std::isnan(candidate.fs) ? std::numeric_limits<double>::infinity() : candidate.fs, found_++};
    const bool full = by_rank_.size() >= capacity_;
    if (full && rank > std::prev(by_rank_.end())->first)
        return; // the common case of a long search: no look-up of its circle
    const CircleKey key{std::llround(candidate.xc * 1e6), std::llround(candidate.yc * 1e6),
                        std::llround(candidate.radius * 1e6)};
    const auto same = by_circle_.find(key);
    if (same != by_circle_.end()) {
        if (same->second < rank)
            return; // this circle is kept already, lower or found earlier
        by_rank_.erase(same->second);
        by_circle_.erase(same);
    } else if (full) {
        const auto highest = std::prev(by_rank_.end());
        by_circle_.erase(highest->second.key);
        by_rank_.erase(highest);
    }
    by_rank_.emplace(rank, Kept{candidate, key});
    by_circle_.emplace(key, rank);
}

std::vector<TrialResult> CandidateList::ordered() const {
    std::vector<TrialResult> list;
    list.reserve(by_rank_.size());
    for (const auto &entry : by_rank_)
        list.push_back(entry.second.trial);
    return list;
}

unsigned hardware_threads() {
    const unsigned h = std::thread::hardware_concurrency();
    return h == 0 ? 1u : h;
}

std::optional<int> solve_in_order(int count, const std::function<std::vector<Slice>(int)> &prepare,
                                  const std::function<void(int, std::vector<Slice> &)> &solve,
                                  const std::function<bool(int)> &is_answer, const SearchProgress &progress,
                                  int progress_total, unsigned hardware, const CancelQuery &cancel) {
    if (count < 0)
        count = 0;
    const unsigned h = hardware == 0 ? 1u : hardware;
    const long long look_ahead = 2LL * h;

    WorkerPool pool(count, static_cast<std::size_t>(look_ahead), solve);
    pool.start(static_cast<unsigned>(std::min<long long>(count, h)));

    int next = 0;   // next item to prepare
    int prefix = 0; // every item below is done
    int asked = 0;  // is_answer has been asked of every item below
    std::optional<int> answer;
    for (;;) {
        if (asked_to_cancel(cancel)) {
            pool.stop_and_join();
            throw SearchCancelled();
        }
        if (next < count && next < prefix + look_ahead) {
            std::vector<Slice> slices;
            try {
                slices = prepare(next);
            } catch (const EngineFailure &) {
                slices.clear();
            }
            pool.offer(next, std::move(slices));
            ++next;
            continue;
        }
        if (prefix < count)
            prefix = pool.wait_for_prefix(prefix);
        while (!answer && asked < prefix) {
            if (is_answer(asked))
                answer = asked;
            ++asked;
        }
        const bool finished = prefix >= count || answer.has_value();
        if (progress && !progress(prefix, progress_total)) {
            pool.stop_and_join();
            throw SearchCancelled();
        }
        if (finished)
            break;
    }
    pool.stop_and_join();
    return answer;
}

namespace {

// The two rules over candidates already in order, each circle once.
TrialResult choose_among_ordered(const GeometryEngine &engine, const std::vector<TrialResult> &candidates, int n_slices,
                                 const AnalyzeOptions &options, const SliceHook &slice_hook,
                                 const SearchProgress &progress, int lowest_n, const CancelQuery &cancel) {
    const int count = static_cast<int>(candidates.size());

    const auto prepare = [&](int i) {
        const TrialResult &c = candidates[static_cast<std::size_t>(i)];
        std::vector<Slice> slices = engine.generate_slices(c.xc, c.yc, c.radius, n_slices);
        if (slice_hook)
            slice_hook(slices, c.xc, c.yc, c.radius);
        return slices;
    };
    const auto never = [](int) { return false; };

    // Each entry is written by the one worker that solved the candidate, before it raises the
    // candidate's done flag, and read only after that flag was seen or the workers left the run.
    std::vector<std::optional<GLERefusal>> refusal(static_cast<std::size_t>(count));

    if (lowest_n >= 1) {
        const int k = std::min(lowest_n, count);
        std::vector<double> fs(static_cast<std::size_t>(k), 0.0);
        std::vector<unsigned char> solved(static_cast<std::size_t>(k), 0);
        const auto solve = [&](int i, std::vector<Slice> &slices) {
            const auto at = static_cast<std::size_t>(i);
            try {
                const MethodResult r = analyze_slope(slices, Method::morgenstern_price, options);
                if (finite_answer(r)) {
                    fs[at] = r.fs;
                    solved[at] = 1;
                    return;
                }
            } catch (const GLENoSolution &e) {
                refusal[at] = e.refusal;
            } catch (const EngineFailure &) {
            }
            try {
                const MethodResult r = analyze_slope(slices, Method::spencer, options);
                if (finite_answer(r)) {
                    fs[at] = r.fs;
                    solved[at] = 1;
                }
            } catch (const EngineFailure &) {
            }
        };
        solve_in_order(k, prepare, solve, never, progress, k, hardware_threads(), cancel);

        int chosen = -1;
        for (int i = 0; i < k; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (solved[at] && (chosen < 0 || fs[at] < fs[static_cast<std::size_t>(chosen)]))
                chosen = i;
        }
        if (chosen >= 0) {
            TrialResult result = candidates[static_cast<std::size_t>(chosen)];
            result.gle_unsolved_below = 0;
            result.gle_unsolved_by_refusal = {};
            for (int i = 0; i < k; ++i) {
                const auto at = static_cast<std::size_t>(i);
                if (solved[at])
                    continue;
                ++result.gle_unsolved_below;
                if (refusal[at]) {
                    const auto code = static_cast<std::size_t>(*refusal[at]);
                    if (code < result.gle_unsolved_by_refusal.size())
                        ++result.gle_unsolved_by_refusal[code];
                }
            }
            result.gle_answered = true;
            result.lowest_n_examined = k;
            return result;
        }
        std::fill(refusal.begin(), refusal.end(), std::nullopt);
    }

    std::vector<unsigned char> answered(static_cast<std::size_t>(count), 0);
    const auto solve = [&](int i, std::vector<Slice> &slices) {
        const auto at = static_cast<std::size_t>(i);
        try {
            if (finite_answer(analyze_slope(slices, Method::spencer, options))) {
                answered[at] = 1;
                return;
            }
        } catch (const EngineFailure &) {
        }
        try {
            if (finite_answer(analyze_slope(slices, Method::morgenstern_price, options)))
                answered[at] = 1;
        } catch (const GLENoSolution &e) {
            refusal[at] = e.refusal;
        } catch (const EngineFailure &) {
        }
    };
    const auto is_answer = [&](int i) { return answered[static_cast<std::size_t>(i)] != 0; };
    const std::optional<int> first =
        solve_in_order(count, prepare, solve, is_answer, progress, count, hardware_threads(), cancel);

    const int passed_over = first ? *first : count;
    TrialResult result = candidates[static_cast<std::size_t>(first ? *first : 0)];
    result.gle_unsolved_below = passed_over;
    result.gle_unsolved_by_refusal = {};
    for (int i = 0; i < passed_over; ++i) {
        const auto &r = refusal[static_cast<std::size_t>(i)];
        if (r) {
            const auto code = static_cast<std::size_t>(*r);
            if (code < result.gle_unsolved_by_refusal.size())
                ++result.gle_unsolved_by_refusal[code];
        }
    }
    result.gle_answered = first.has_value();
    return result;
}

} // namespace

TrialResult choose_gle_answered(const GeometryEngine &engine, std::vector<TrialResult> candidates, int n_slices,
                                const AnalyzeOptions &options, const SliceHook &slice_hook,
                                const SearchProgress &progress, int lowest_n, const CancelQuery &cancel) {
    if (candidates.empty())
        throw InputRefusal("choose_gle_answered: no candidate circles");
    order_candidates(candidates, cancel);
    return choose_among_ordered(engine, candidates, n_slices, options, slice_hook, progress, lowest_n, cancel);
}

TrialResult choose_gle_answered(const GeometryEngine &engine, const CandidateList &candidates, int n_slices,
                                const AnalyzeOptions &options, const SliceHook &slice_hook,
                                const SearchProgress &progress, int lowest_n, const CancelQuery &cancel) {
    if (candidates.empty())
        throw InputRefusal("choose_gle_answered: no candidate circles");
    // The scan has just ended: a Cancel pressed during its last trials is seen before any more work.
    if (asked_to_cancel(cancel))
        throw SearchCancelled();
    return choose_among_ordered(engine, candidates.ordered(), n_slices, options, slice_hook, progress, lowest_n,
                                cancel);
}

} // namespace slope_stability
