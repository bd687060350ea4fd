#pragma once
// The search code's own machinery, shared by its source files and its tests: trial evaluation
// with its recorder and cache, the trial error log, the grid search's core routine and the
// verification of candidates on worker threads. Callers outside the search use engine/search.h.
#include "engine/search.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace slope_stability {

// The distinct reasons of refused circles as far as an explanation lists them: the first few in order, and one
// more to tell that there were others. A long search refuses many circles, each reason with its own numbers in
// it, so keeping every one would grow without bound and cost each refused circle a copy.
class TrialReasons {
public:
    static constexpr std::size_t kept = 4;

    void insert(std::string_view reason);
    void clear();
    bool empty() const { return first_.empty(); }
    std::size_t size() const { return first_.size(); }
    // The reasons kept, in order: all of them while there are fewer than `kept`.
    const std::vector<std::string> &first() const { return first_; }

private:
    std::vector<std::string> first_;
    std::vector<std::string> spare_; // storage of reasons no longer kept, at most `kept` of them
};

// The messages of the exceptions that refused trial circles, and the last model-geometry message.
// One log per thread: a search evaluates its trials on one thread (its verification workers never
// evaluate trials), so two searches on two threads cannot corrupt each other's explanation.
struct TrialErrorLog {
    TrialReasons trial_error_reasons;
    std::string model_error_reason;
};

TrialErrorLog &trial_error_log();
void clear_trial_errors();

// Either x limit present, or a positive minimum area or depth.
bool any_limit_set(const SlipSurfaceLimits &limits);

// A slice's part of the sliding mass's area (the sum of width x 2 half_height in slice order) and depth (the largest
// 2 half_height), as mass_filter_refusal and a trial's result take them.
inline void add_mass(const Slice &s, double &area, double &depth) {
    area += s.width * 2.0 * s.half_height;
    depth = std::max(depth, 2.0 * s.half_height);
}

// mass_filter_refusal of slices, not none, whose area and depth (add_mass over them) are known.
std::optional<TrialRefusal> mass_limits_refusal(double area, double depth, const SlipSurfaceLimits &limits);

// Key of the trial cache: the bit patterns of xc, yc and R and the slice count, so that only
// bitwise-equal circles share an entry.
using TrialCacheKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, int>;

struct TrialCacheEntry {
    std::optional<TrialResult> outcome;
    std::vector<TrialVerdict> verdicts;
};

using TrialCache = std::map<TrialCacheKey, TrialCacheEntry>;

// The most circles a trial cache holds; a full cache is emptied and starts again. The circles met again are mostly
// met again soon (a centre's narrowing, the walk's neighbours), while a grid of a million circles would otherwise
// hold a few hundred bytes for every one of them until its search ends.
constexpr std::size_t trial_cache_capacity = std::size_t{1} << 16;

// The candidates of a verification as a search finds them, in bounded room: the `capacity` lowest by screening F.S.,
// each circle once. A search may accept millions of circles while the verification goes up from the lowest and
// mostly stops at the first; keeping every one cost hundreds of megabytes and a sort of them all. What is kept is
// exactly the first `capacity` of order_candidates over everything added, in that order.
class CandidateList {
public:
    static constexpr std::size_t default_capacity = 4096;

    explicit CandidateList(std::size_t capacity = default_capacity);

    void add(const TrialResult &candidate);
    bool empty() const { return by_rank_.empty(); }
    std::size_t size() const { return by_rank_.size(); }
    std::size_t capacity() const { return capacity_; }
    // Lowest screening F.S. first, equal ones in the order found.
    std::vector<TrialResult> ordered() const;

private:
    // Where a candidate stands: F.S. (NaN taken as infinite, so that the order stays total), then the order found.
    using Rank = std::pair<double, std::size_t>;
    using CircleKey = std::tuple<long long, long long, long long>;
    struct Kept {
        TrialResult trial;
        CircleKey key;
    };

    std::size_t capacity_;
    std::size_t found_ = 0;
    std::map<Rank, Kept> by_rank_;
    std::map<CircleKey, Rank> by_circle_;
};

// The room a search gives its candidates: enough for the lowest-N rule's N.
inline std::size_t verification_room(int lowest_n) {
    return std::max<std::size_t>(CandidateList::default_capacity,
                                 lowest_n > 0 ? static_cast<std::size_t>(lowest_n) : 0);
}

// Where trials report; every member may be null.
struct TrialRecorder {
    std::vector<TrialVerdict> *verdicts = nullptr;
    TrialTally *tally = nullptr;
    CandidateList *accepted = nullptr; // the candidates of the verification
    TrialCache *cache = nullptr;       // read by evaluate_trial only

    void add(const TrialVerdict &verdict) const;
};

// Slices, limits-tests, hooks and screens one circle. Every std::exception becomes a refusal.
// `exit_check` is given by the entry-exit search only.
std::optional<TrialResult> evaluate_trial_once(const GeometryEngine &engine, double xc, double yc, double radius,
                                               int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                               const SlipSurfaceLimits &limits, const EntryExitSearchParams *exit_check,
                                               const TrialRecorder *recorder, int trial_number);

// evaluate_trial_once behind the recorder's cache (bypassed without a cache or with a trial number).
std::optional<TrialResult> evaluate_trial(const GeometryEngine &engine, double xc, double yc, double radius,
                                          int n_slices, const AnalyzeOptions &options, const SliceHook &slice_hook,
                                          const SlipSurfaceLimits &limits, const TrialRecorder *recorder,
                                          int trial_number);

// The grid-centre search. With `candidates_out` every accepted circle is appended there and the
// best by screening F.S. is returned unverified (the caller verifies).
TrialResult grid_center_search_impl(const GeometryEngine &engine, const GridSearchParams &params,
                                    const AnalyzeOptions &options, const SliceHook &slice_hook,
                                    const SearchProgress &progress, CandidateList *candidates_out, TrialCache *cache,
                                    const CancelQuery &cancel);

// How many steps of a search's bookkeeping (sorting and de-duplicating its candidates) run between two asks of
// the cancel query: a million candidates take seconds to order, and a Cancel must not wait for that.
constexpr std::size_t cancel_poll_stride = 4096;

// The candidates lowest screening F.S. first (equal ones in the order found), each circle once: of the circles whose
// centre and radius round to the same micrometre, the first in that order stays. Asks `cancel` on entry and again
// every cancel_poll_stride steps, and throws SearchCancelled when it says stop.
void order_candidates(std::vector<TrialResult> &candidates, const CancelQuery &cancel);

// Picks the critical circle among the candidates with Spencer and Morgenstern-Price.
// lowest_n 0: the lowest Bishop circle that either method answers; N > 0: the lowest
// Morgenstern-Price (Spencer where it has no root) among the N lowest Bishop circles.
TrialResult choose_gle_answered(const GeometryEngine &engine, std::vector<TrialResult> candidates, int n_slices,
                                const AnalyzeOptions &options, const SliceHook &slice_hook,
                                const SearchProgress &progress, int lowest_n, const CancelQuery &cancel = {});

// The same over the kept candidates of a search. When none of them is answered and the list let circles go, the
// circles passed over are those kept: the verification sees no further.
TrialResult choose_gle_answered(const GeometryEngine &engine, const CandidateList &candidates, int n_slices,
                                const AnalyzeOptions &options, const SliceHook &slice_hook,
                                const SearchProgress &progress, int lowest_n, const CancelQuery &cancel = {});

// The machine's hardware threads, 1 when it reports none.
unsigned hardware_threads();

// Prepares items in order on the calling thread, solves them on min(count, hardware) workers and
// stops at the first item, in order, for which `is_answer` holds, every lower item being done.
// `prepare` may throw a std::exception (the item is then done unsolved); `solve` runs on a worker
// and must not throw. Throws SearchCancelled, after every worker is joined, when progress says stop
// or `cancel` (asked before each preparation and before each wait of at most 50 ms) says so.
std::optional<int> solve_in_order(int count, const std::function<std::vector<Slice>(int)> &prepare,
                                  const std::function<void(int, std::vector<Slice> &)> &solve,
                                  const std::function<bool(int)> &is_answer, const SearchProgress &progress,
                                  int progress_total, unsigned hardware = hardware_threads(),
                                  const CancelQuery &cancel = {});

// Refuses, with a sentence, settings whose counts would make a search run for hours or exhaust
// memory. `what` names the search in the sentence.
void require_search_size(double circles, int n_slices, const char *what);

// The report of a found circle: its slices (through the caller's hook) solved by every method.
CriticalSurfaceReport report_for(const GeometryEngine &engine, const TrialResult &trial, int n_slices,
                                 const AnalyzeOptions &options, const SliceHook &slice_hook, const char *search);

} // namespace slope_stability
