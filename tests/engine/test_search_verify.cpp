// Verification of candidate circles on worker threads: the ordered solve with its look-ahead and
// cancellation, and the two choice rules of Spencer and Morgenstern-Price.
#include "test_cancel_timer.h"
#include "test_search_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

namespace {

using namespace slope_stability;
using search_test::balanced_slices;
using search_test::cohesive_slice;

// Counts what the workers do, so a test can tell how many ran at once and whether all finished.
struct SolveProbe {
    // The counters are atomic because solve() runs on several workers at once. The tests read them
    // only after solve_in_order has returned or thrown.
    std::atomic<int> active{0};
    std::atomic<int> most_active{0};
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    // A plain field, so a test sets it before the workers start. The sleep gives solves time to
    // overlap; without it most_active might stay at 1 even with several workers.
    std::chrono::milliseconds pause{2};

    void solve() {
        ++started;
        const int now = ++active;
        int seen = most_active.load();
        // A failed exchange reloads seen, so the loop ends once another worker has stored a value
        // at least as high. With now = 3 and seen = 2, if another worker stores 4 first, the
        // exchange fails, seen becomes 4 and the maximum is not lowered to 3.
        while (now > seen && !most_active.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(pause);
        // active drops before finished rises, so once started equals finished no solve is still
        // counted as active.
        --active;
        ++finished;
    }
};

struct OrderCase {
    unsigned hardware;
    // An upper bound rather than an exact count, since scheduling may not let that many solves
    // overlap.
    int workers; // at most
};

class SolveInOrder : public ::testing::TestWithParam<OrderCase> {};

// Items 5 and 9 both qualify as answers, so a worker that finishes 9 early must not displace 5.
// The bounds on preparation and progress are then checked for each hardware count.
TEST_P(SolveInOrder, StopsAtTheFirstAnswerWithinTheLookAhead) {
    const OrderCase c = GetParam();
    SolveProbe probe;
    // most_prepared and reports have no lock, so the test relies on the prepare and progress
    // callbacks not running concurrently with themselves. Only the solve callback is treated as
    // concurrent, through the atomic probe.
    int most_prepared = -1;
    std::vector<std::pair<int, int>> reports;
    const auto answer = solve_in_order(
        12,
        [&](int i) {
            most_prepared = std::max(most_prepared, i);
            return std::vector<Slice>{cohesive_slice(1.0)};
        },
        [&](int, std::vector<Slice> &) { probe.solve(); }, [](int i) { return i == 5 || i == 9; },
        [&](int done, int total) {
            reports.emplace_back(done, total);
            return true;
        },
        12, c.hardware);
    ASSERT_EQ(answer, 5);
    EXPECT_LE(probe.most_active.load(), c.workers);
    EXPECT_EQ(probe.started.load(), probe.finished.load());
    // Items are prepared at most 2 h places beyond the done prefix, and the prefix reaches 6.
    const int h = c.hardware == 0 ? 1 : static_cast<int>(c.hardware);
    // The last item of that prefix is 5, hence 5 + 2h. With h = 1 the limit is 7, so items 8 to 11
    // must not be prepared at all.
    EXPECT_LE(most_prepared, 5 + 2 * h);
    // Fatal on failure, because back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    // Item 5 can be the answer only after items 0 to 5 are done, which makes six. More may be done
    // by then, so this is a lower bound.
    EXPECT_GE(reports.back().first, 6);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, 12);
        if (i > 0) {
            // Equal neighbours are allowed; only a falling count is an error.
            EXPECT_GE(reports[i].first, reports[i - 1].first);
        }
    }
}

// A hardware count of 0 is held to the same single worker as a count of 1.
INSTANTIATE_TEST_SUITE_P(Hardware, SolveInOrder, ::testing::Values(OrderCase{0, 1}, OrderCase{1, 1}, OrderCase{4, 4}));

TEST(SolveInOrderRun, SolvesEverythingWithoutAnAnswerAndSkipsFailedPreparations) {
    // The solve callback runs on up to three workers, so the shared vector needs a lock.
    std::mutex mutex;
    std::vector<int> solved;
    const auto answer = solve_in_order(
        7,
        [](int i) {
            // A ComputationFailure drops only this item and the run goes on, unlike the foreign
            // exception tested further down, which ends it.
            if (i == 2)
                throw ComputationFailure("no slices for this one");
            // An empty slice list is the other way to have nothing to solve: the solve callback
            // must not see item 4 either.
            if (i == 4)
                return std::vector<Slice>{};
            return std::vector<Slice>{cohesive_slice(1.0)};
        },
        [&](int i, std::vector<Slice> &) {
            std::lock_guard<std::mutex> lock(mutex);
            solved.push_back(i);
        },
        [](int) { return false; }, {}, 7, 3);
    EXPECT_FALSE(answer);
    // Workers finish in varying order, so the indices are sorted before the comparison. Of items 0
    // to 6 only 2 and 4 may be absent.
    std::sort(solved.begin(), solved.end());
    EXPECT_EQ(solved, (std::vector<int>{0, 1, 3, 5, 6}));
}

TEST(SolveInOrderRun, CancelsFromTheFirstProgressCallAfterJoiningEveryWorker) {
    SolveProbe probe;
    // Long enough that other solves are likely still running when the first progress call answers
    // false, which puts the joining to the test.
    probe.pause = std::chrono::milliseconds(30);
    int calls = 0;
    EXPECT_THROW(solve_in_order(
                     16, [](int) { return std::vector<Slice>{cohesive_slice(1.0)}; },
                     [&](int, std::vector<Slice> &) { probe.solve(); }, [](int) { return false; },
                     [&](int, int) {
                         ++calls;
                         return false;
                     },
                     16, 4),
                 SearchCancelled);
    // After one false answer, progress must not be asked again, not even while the remaining
    // workers wind down.
    EXPECT_EQ(calls, 1);
    // Joined: nothing still runs, and every solve that began has ended.
    EXPECT_EQ(probe.active.load(), 0);
    EXPECT_EQ(probe.started.load(), probe.finished.load());
}

TEST(SolveInOrderRun, CancelQueryStopsBetweenProgressReportsAfterJoiningEveryWorker) {
    // Two seconds of solves; the query fires after 0.2 s while progress keeps answering true.
    SolveProbe probe;
    probe.pause = std::chrono::milliseconds(40);
    cancel_test::CancelAfter cancel(cancel_test::cancel_delay);
    // Progress answers true and no item is accepted as an answer, so the query is the only
    // callback here that can bring about SearchCancelled.
    EXPECT_THROW(solve_in_order(
                     100, [](int) { return std::vector<Slice>{cohesive_slice(1.0)}; },
                     [&](int, std::vector<Slice> &) { probe.solve(); }, [](int) { return false; },
                     [](int, int) { return true; }, 100, 2, cancel.query()),
                 SearchCancelled);
    EXPECT_LT(cancel.cpu_seconds_since_cancel(), cancel_test::answer_within_cpu_seconds);
    EXPECT_EQ(probe.active.load(), 0);
    EXPECT_EQ(probe.started.load(), probe.finished.load());
    // Some items must be left unstarted. Two workers at 40 ms a solve get through about ten in 0.2
    // s.
    EXPECT_LT(probe.started.load(), 100);
}

TEST(SolveInOrderRun, PassesOnAForeignExceptionFromPreparationAfterJoining) {
    SolveProbe probe;
    EXPECT_THROW(solve_in_order(
                     6,
                     [](int i) {
                         // An int is not derived from std::exception, so a handler for that type
                         // would miss it. It must reach the caller unchanged, still as an int.
                         if (i == 1)
                             throw 42;
                         return std::vector<Slice>{cohesive_slice(1.0)};
                     },
                     [&](int, std::vector<Slice> &) { probe.solve(); }, [](int) { return false; }, {}, 6, 2),
                 int);
    // Item 0 may already be with a worker when item 1 throws, so its solve has to end before the
    // exception leaves.
    EXPECT_EQ(probe.started.load(), probe.finished.load());
}

// The plain form of the candidates' order: a stable sort by F.S., then the first circle of each micrometre key.
std::vector<TrialResult> stable_sort_and_first_of_each_circle(std::vector<TrialResult> candidates) {
    // Stability keeps equal F.S. in the order found, so the first copy of a circle is its lowest
    // and, among equals, its earliest. The comparison needs real numbers: a NaN would break the
    // ordering std::stable_sort requires, and the lists passed here hold none.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TrialResult &a, const TrialResult &b) { return a.fs < b.fs; });
    // Rounding after scaling by 1e6 makes near-equal circles share a key. Radius 28 + 4e-7 gives
    // 28000000, the same as 28, while 28 + 2e-6 gives 28000002 and counts as another circle.
    std::set<std::tuple<long long, long long, long long>> seen;
    std::vector<TrialResult> unique;
    for (const TrialResult &c : candidates)
        if (seen.emplace(std::llround(c.xc * 1e6), std::llround(c.yc * 1e6), std::llround(c.radius * 1e6)).second)
            unique.push_back(c);
    return unique;
}

// `count` candidates on a few centres and radii, so that circles and F.S. values repeat; slice_count holds the
// position each was found at, which tells the duplicates apart.
std::vector<TrialResult> repeating_candidates(int count) {
    std::vector<TrialResult> list;
    // A fixed seed repeats the same list from run to run, so a failure can be reproduced. The
    // arithmetic is unsigned, where overflow wraps by definition.
    unsigned state = 12345u;
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        // The low bits of a generator like this repeat after short periods, so they are shifted
        // out before the remainder is taken.
        return (state >> 8) % bound;
    };
    for (int i = 0; i < count; ++i) {
        TrialResult t;
        t.xc = 20.0 + next(30);
        t.yc = 30.0 + next(20) * 0.5;
        t.radius = 10.0 + next(40) * 0.25 + (next(4) == 0 ? 4e-7 : 0.0); // a sub-micrometre twin now and then
        t.fs = 1.0 + next(500) * 0.001;
        t.slice_count = i;
        list.push_back(t);
    }
    return list;
}

// The centre height is fixed, so xc and radius alone tell circles apart. The position found goes
// into slice_count, as in repeating_candidates.
TrialResult candidate_at(double xc, double radius, double fs, int found) {
    TrialResult t;
    t.xc = xc;
    t.yc = 35.0;
    t.radius = radius;
    t.fs = fs;
    t.slice_count = found;
    return t;
}

TEST(OrderCandidates, LowestFirstInTheOrderFoundAndEachCircleOnce) {
    const int several_runs = 3 * static_cast<int>(cancel_poll_stride) + 17; // merged from runs of unequal length
    struct Case {
        const char *name;
        std::vector<TrialResult> candidates;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", {candidate_at(30, 28, 1.2, 0)}},
        {"a circle met again lower keeps the lower",
         {candidate_at(30, 28, 1.2, 0), candidate_at(31, 28, 1.3, 1), candidate_at(30, 28, 1.1, 2)}},
        {"equal F.S. keep the order found",
         {candidate_at(32, 28, 1.1, 0), candidate_at(30, 28, 1.1, 1), candidate_at(31, 28, 1.0, 2)}},
        {"a sub-micrometre twin is the same circle",
         {candidate_at(30, 28, 1.1, 0), candidate_at(30, 28 + 4e-7, 1.1, 1), candidate_at(30, 28 + 2e-6, 1.1, 2)}},
        {"several sorted runs", repeating_candidates(several_runs)},
    };
    for (const Case &c : cases) {
        // For the circle met again lower, the expected positions are 2 (F.S. 1.1) then 1 (1.3),
        // with 0 dropped. For equal F.S. they are 2, 0, 1.
        const std::vector<TrialResult> expected = stable_sort_and_first_of_each_circle(c.candidates);
        std::vector<TrialResult> ordered = c.candidates;
        order_candidates(ordered, {});
        // Fatal on a mismatch, since the loop below indexes both lists up to expected.size().
        ASSERT_EQ(ordered.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // slice_count shows which copy of a circle survived, which F.S. and radius alone may
            // not. Exact comparison suits all three because the values are copied, not computed.
            EXPECT_EQ(ordered[i].slice_count, expected[i].slice_count) << c.name << " at " << i;
            EXPECT_EQ(ordered[i].fs, expected[i].fs) << c.name << " at " << i;
            EXPECT_EQ(ordered[i].radius, expected[i].radius) << c.name << " at " << i;
        }
    }
}

TEST(OrderCandidates, AsksTheCancelQueryThroughoutAndStopsAtOnce) {
    long long asked = 0;
    std::vector<TrialResult> none;
    order_candidates(none, [&] {
        ++asked;
        return false;
    });
    EXPECT_GE(asked, 1) << "an empty list still asks once, where the scan has ended";

    const int count = 8 * static_cast<int>(cancel_poll_stride) + 5;
    const std::vector<TrialResult> candidates = repeating_candidates(count);
    std::vector<TrialResult> ordered = candidates;
    asked = 0;
    order_candidates(ordered, [&] {
        ++asked;
        return false;
    });
    // Every candidate is visited on several passes; the query is asked at least once per stride of them on each.
    EXPECT_GE(asked, 3 * (count / static_cast<long long>(cancel_poll_stride))) << "asked " << asked << " times";

    // A cancel seen on the first ask (the phase boundary), halfway or on the last ask stops there.
    for (const long long trip : {1LL, asked / 2, asked}) {
        // order_candidates works in place, so each trip point starts from a fresh copy. The same
        // input must lead to the same number of asks, or the last trip point would not be reached.
        std::vector<TrialResult> copy = candidates;
        long long seen = 0;
        EXPECT_THROW(order_candidates(copy,
                                      [&] {
                                          ++seen;
                                          return seen >= trip;
                                      }),
                     SearchCancelled)
            << "trip at ask " << trip;
        // Equality shows that the query is not asked again once it has answered true.
        EXPECT_EQ(seen, trip);
    }
}

// The bounded list a search fills holds exactly the head of the full order, whatever its room: the same circles, the
// same copy of each, ties in the order found.
TEST(CandidateList, HoldsExactlyTheHeadOfTheFullOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        std::vector<TrialResult> candidates;
    };
    const Case cases[] = {
        {"one", {candidate_at(30, 28, 1.2, 0)}},
        {"a circle met again lower keeps the lower",
         {candidate_at(30, 28, 1.2, 0), candidate_at(31, 28, 1.3, 1), candidate_at(30, 28, 1.1, 2)}},
        {"a circle let go comes back lower",
         {candidate_at(30, 28, 1.3, 0), candidate_at(31, 28, 1.1, 1), candidate_at(32, 28, 1.2, 2),
          candidate_at(30, 28, 1.0, 3), candidate_at(30, 28, 1.4, 4)}},
        {"a circle met again at the same F.S. keeps the first",
         {candidate_at(30, 28, 1.1, 0), candidate_at(31, 28, 1.0, 1), candidate_at(30, 28, 1.1, 2)}},
        {"equal F.S. keep the order found",
         {candidate_at(32, 28, 1.1, 0), candidate_at(30, 28, 1.1, 1), candidate_at(31, 28, 1.0, 2),
          candidate_at(33, 28, 1.1, 3)}},
        {"a sub-micrometre twin is the same circle",
         {candidate_at(30, 28, 1.1, 0), candidate_at(30, 28 + 4e-7, 1.0, 1), candidate_at(30, 28 + 2e-6, 1.1, 2)}},
        {"no F.S. goes last",
         {candidate_at(30, 28, nan, 0), candidate_at(31, 28, 1.5, 1), candidate_at(32, 28, nan, 2)}},
        {"many, repeating", repeating_candidates(3 * static_cast<int>(cancel_poll_stride) + 17)},
    };
    for (const Case &c : cases) {
        std::vector<TrialResult> full = c.candidates;
        // The reference is order_candidates itself, which the tests above check against the plain
        // form.
        order_candidates(full, {});
        for (const std::size_t room : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{500},
                                       CandidateList::default_capacity}) {
            CandidateList list(room);
            for (const TrialResult &t : c.candidates)
                list.add(t);
            const std::vector<TrialResult> kept = list.ordered();
            // In the case of the circle let go, room 2 first holds circles 30 and 31. Circle 32 at
            // 1.2 pushes out 30 at 1.3, then 30 returns at 1.0 and pushes out 32. Positions 3 and
            // 1 remain, the head of the full order.
            ASSERT_EQ(kept.size(), std::min(room, full.size())) << c.name << ", room " << room;
            for (std::size_t i = 0; i < kept.size(); ++i) {
                // F.S. is not compared here, because a NaN is unequal to itself and would fail the
                // check. The position found already identifies the copy.
                EXPECT_EQ(kept[i].slice_count, full[i].slice_count) << c.name << ", room " << room << " at " << i;
                EXPECT_EQ(kept[i].radius, full[i].radius) << c.name << ", room " << room << " at " << i;
            }
        }
    }
}

// Candidates on the simple slope, all about one centre; the hook makes chosen radii unsolvable.
class ChooseGleAnswered : public ::testing::Test {
protected:
    // With one shared centre, the radius alone identifies a candidate, and the hook can select by
    // it.
    static TrialResult candidate(double radius, double fs) {
        TrialResult t;
        t.xc = 30.0;
        t.yc = 35.0;
        t.radius = radius;
        t.fs = fs;
        return t;
    }

    // The radii are captured by copy, so the hook outlives the argument. They are matched exactly,
    // so a test must write the same literal here as in the candidate. A match swaps in balanced
    // slices, which the solver refuses.
    SliceHook unsolvable(std::vector<double> radii) const {
        return [radii](std::vector<Slice> &slices, double, double, double r) {
            if (std::find(radii.begin(), radii.end(), r) != radii.end())
                slices = balanced_slices();
        };
    }

    // Obtains the refusal by solving the same slices the hook substitutes, so the expected count
    // follows the solver instead of a fixed reason.
    static GLERefusal refusal_of_balanced_slices() {
        try {
            analyze_slope(balanced_slices(), Method::morgenstern_price, AnalyzeOptions());
        } catch (const GLENoSolution &e) {
            return e.refusal;
        }
        // ADD_FAILURE records the failure without leaving the function, so a value must still be
        // returned.
        ADD_FAILURE() << "balanced slices were solved";
        return GLERefusal::NoBracket;
    }

    // An independent solve for comparison. Centre, slice count and options must match those the
    // tests pass to choose_gle_answered, or the F.S. values would differ.
    double mp_fs(double radius) const {
        return analyze_slope(slope.generate_slices(30.0, 35.0, radius, 20), Method::morgenstern_price, AnalyzeOptions())
            .fs;
    }

    const RegionGeometry slope = search_test::simple_slope();
};

TEST_F(ChooseGleAnswered, DefaultRuleTakesTheLowestAnsweredAndCountsThoseBelow) {
    // Given out of order: the rule sorts by Bishop F.S. first.
    const TrialResult chosen = choose_gle_answered(slope, {candidate(30, 1.2), candidate(28, 1.0), candidate(29, 1.1)},
                                                   20, AnalyzeOptions(), unsolvable({28, 30}), {}, 0);
    EXPECT_EQ(chosen.radius, 29);
    EXPECT_EQ(chosen.fs, 1.1); // the Bishop F.S. stays
    EXPECT_TRUE(chosen.gle_answered);
    // Sorted, the radii are 28, 29, 30. Radius 28 is refused and counted, 29 answers, and 30 lies
    // above the choice, so it is not counted although the hook would spoil it too.
    EXPECT_EQ(chosen.gle_unsolved_below, 1);
    EXPECT_EQ(chosen.lowest_n_examined, 0);
    std::array<int, 8> expected{};
    expected[static_cast<std::size_t>(refusal_of_balanced_slices())] = 1;
    // Comparing the whole array also shows that no other refusal was counted.
    EXPECT_EQ(chosen.gle_unsolved_by_refusal, expected);
}

// The radii differ by 1e-7, so both round to the key 28000000 and count as one circle. The hook
// lists both values because it matches exactly.
TEST_F(ChooseGleAnswered, UnansweredDuplicatesCountOnceAndBishopsLowestStands) {
    const TrialResult chosen = choose_gle_answered(slope, {candidate(28, 1.5), candidate(28.0000001, 1.0)}, 20,
                                                   AnalyzeOptions(), unsolvable({28, 28.0000001}), {}, 0);
    EXPECT_EQ(chosen.fs, 1.0);
    EXPECT_EQ(chosen.radius, 28.0000001);
    // With nothing answered a candidate is still returned, the one lowest by Bishop, and this flag
    // is what tells the caller.
    EXPECT_FALSE(chosen.gle_answered);
    EXPECT_EQ(chosen.gle_unsolved_below, 1);
}

TEST_F(ChooseGleAnswered, LowestNRuleTakesTheLowestMorgensternPrice) {
    const std::vector<TrialResult> candidates{candidate(27, 1.0), candidate(29, 1.1), candidate(31, 1.2)};
    const double fs27 = mp_fs(27);
    const double fs29 = mp_fs(29);
    const double fs31 = mp_fs(31);
    const double lowest = std::min({fs27, fs29, fs31});
    const TrialResult chosen = choose_gle_answered(slope, candidates, 20, AnalyzeOptions(), {}, {}, 10);
    // The limit of 10 exceeds the list, so the count is the three candidates there are.
    EXPECT_EQ(chosen.lowest_n_examined, 3);
    EXPECT_EQ(chosen.gle_unsolved_below, 0);
    EXPECT_TRUE(chosen.gle_answered);
    // lowest is a copy of one of the three values, so exact equality finds its radius.
    EXPECT_EQ(chosen.radius, lowest == fs27 ? 27 : lowest == fs29 ? 29 : 31);
}

// With a limit of 1 only radius 28 is examined, and it is refused. The default rule then passes
// over it and takes 29; lowest_n_examined goes back to 0 to show which rule decided.
TEST_F(ChooseGleAnswered, LowestNRuleFallsBackToTheDefaultRuleWhenNoneIsSolved) {
    const TrialResult chosen = choose_gle_answered(slope, {candidate(28, 1.0), candidate(29, 1.1)}, 20,
                                                   AnalyzeOptions(), unsolvable({28}), {}, 1);
    EXPECT_EQ(chosen.radius, 29);
    EXPECT_EQ(chosen.lowest_n_examined, 0);
    EXPECT_EQ(chosen.gle_unsolved_below, 1);
}

// A search hands its kept candidates over; the choice is the one the full list gives, under both rules.
TEST_F(ChooseGleAnswered, KeptCandidatesChooseAsTheFullListDoes) {
    // Radius 28 occurs twice and 1.0 is the copy to keep. In order the circles are 28, 29, 31, 30,
    // 27, with 29 before 31 at equal F.S. because it was found first.
    const std::vector<TrialResult> candidates{candidate(30, 1.2), candidate(28, 1.05), candidate(29, 1.1),
                                              candidate(28, 1.0), candidate(31, 1.1),  candidate(27, 1.3)};
    const SliceHook hook = unsolvable({28, 30});
    // The limits stop at 3, the room of the list below, so the kept circles 28, 29 and 31 cover
    // whatever the rule examines.
    for (const int lowest_n : {0, 1, 2, 3}) {
        CandidateList list(3);
        for (const TrialResult &t : candidates)
            list.add(t);
        const TrialResult full = choose_gle_answered(slope, candidates, 20, AnalyzeOptions(), hook, {}, lowest_n);
        const TrialResult kept = choose_gle_answered(slope, list, 20, AnalyzeOptions(), hook, {}, lowest_n);
        EXPECT_EQ(kept.radius, full.radius) << "lowest_n " << lowest_n;
        EXPECT_EQ(kept.fs, full.fs) << "lowest_n " << lowest_n;
        EXPECT_EQ(kept.gle_answered, full.gle_answered) << "lowest_n " << lowest_n;
        EXPECT_EQ(kept.gle_unsolved_below, full.gle_unsolved_below) << "lowest_n " << lowest_n;
        EXPECT_EQ(kept.gle_unsolved_by_refusal, full.gle_unsolved_by_refusal) << "lowest_n " << lowest_n;
        EXPECT_EQ(kept.lowest_n_examined, full.lowest_n_examined) << "lowest_n " << lowest_n;
    }
}

// No hook is given, so the false answer from progress is what ends the choice, with the same
// exception as in solve_in_order.
TEST_F(ChooseGleAnswered, ProgressFalseCancels) {
    EXPECT_THROW(choose_gle_answered(
                     slope, {candidate(28, 1.0), candidate(29, 1.1)}, 20, AnalyzeOptions(), {},
                     [](int, int) { return false; }, 0),
                 SearchCancelled);
}

} // namespace
