/*
 * Carries a search's progress from the callbacks the engine calls to the text and percentage a
 * window shows. The callbacks write the counters into a shared block under its mutex and answer
 * from its cancel flag; readProgress copies the counters out, and SearchProgressDisplay turns
 * successive snapshots into updates. The display remembers what it last showed and which grid pass
 * it is on, so one display serves one run and needs its snapshots in order.
 */
#include "runs/SearchProgress.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tarvelo {

namespace {

// done x 100 / total, truncated; 64 bits because a union of large grids counts past 21 million.
int percentOf(int done, int total) {
    // A total of zero, as before any count is known, gives 0 percent instead of a division by
    // zero.
    if (total <= 0)
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(done) * 100 / total);
}

} // namespace

void markFinished(SearchShared &shared) {
    {
        // Set under the mutex, so that a wait that has just tested the flag cannot miss the wake.
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.finished.exchange(true);
    }
    // Notified after the lock is released, so a woken waiter need not block on a mutex still held
    // here.
    shared.finishedSignal.notify_all();
}

// Returns true as soon as the flag is set, at once if it already was, and false if the time runs
// out first. The predicate is tested again on every wake, so a spurious one does not end the wait.
bool waitForFinish(SearchShared &shared, std::chrono::milliseconds atMost) {
    std::unique_lock<std::mutex> lock(shared.mutex);
    return shared.finishedSignal.wait_for(lock, atMost, [&shared] { return shared.finished.load(); });
}

SearchProgressSnapshot readProgress(SearchShared &shared) {
    std::lock_guard<std::mutex> lock(shared.mutex);
    // All the counters are copied under one lock, so done always belongs to the total beside it.
    return {shared.phase, shared.done, shared.total, shared.firstVerifyTotal};
}

// Each callback holds its own shared_ptr, so the block lives as long as any of them does. Note the
// opposite senses: search and verify return true to go on, cancel returns true to stop.
SearchCallbacks makeSearchCallbacks(const std::shared_ptr<SearchShared> &shared, std::function<int()> acceptedCount) {
    SearchCallbacks callbacks;
    callbacks.search = [shared, acceptedCount = std::move(acceptedCount)](int done, int total) {
        // acceptedCount may be empty, and once it has reported a circle it is not asked again.
        if (acceptedCount && !shared->acceptedSeen.load() && acceptedCount() > 0)
            shared->acceptedSeen.exchange(true);
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->done = done;
            shared->total = total;
            shared->phase = 0;
            // Back to -1, so that a verification following this search step records its own first
            // total.
            shared->firstVerifyTotal = -1;
        }
        return !shared->cancel.load();
    };
    callbacks.verify = [shared](int done, int total) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            shared->phase = 1;
            // Only the first total is kept: if verification announces 10 candidates and later 50,
            // this stays 10 while total becomes 50, and that difference tells the display it moved
            // on.
            if (shared->firstVerifyTotal < 0)
                shared->firstVerifyTotal = total;
            shared->done = done;
            shared->total = total;
        }
        return !shared->cancel.load();
    };
    // Asked between two trial circles: a centre or a candidate can take long, and Cancel should not
    // wait for its end.
    callbacks.cancel = [shared] { return shared->cancel.load(); };
    return callbacks;
}

// At 500 ms progress is due only if a circle was accepted or verification has begun; from 2000 ms
// it is due regardless.
bool progressShowDue(long long elapsedMs, bool acceptedSeen, int phase) {
    if (elapsedMs >= 2000)
        return true;
    return elapsedMs >= 400 && (acceptedSeen || phase == 1);
}

QString searchProgressLabel(int phase, int done, int total, int passIndex, int passCount, int lowestCount,
                            bool movedOn) {
    QString line;
    if (phase == 1) {
        if (lowestCount <= 0)
            line = QStringLiteral("Passing over circles GLE cannot solve %1/%2").arg(done).arg(total);
        else if (movedOn)
            line = QStringLiteral("None of the %1 lowest Bishop circles is solved by Spencer or Morgenstern-Price; "
                                  "passing over the circles GLE cannot solve %2/%3")
                       .arg(lowestCount)
                       .arg(done)
                       .arg(total);
        else
            line = QStringLiteral("Solving Morgenstern-Price on the %1 lowest Bishop circles: %2/%3")
                       .arg(total)
                       .arg(done)
                       .arg(total);
    } else if (passCount <= 0) {
        line = QStringLiteral("Step %1 of %2").arg(done).arg(total);
    } else {
        line = QStringLiteral("Grid pass %1 of %2: centre %3 of %4")
                   .arg(std::min(passIndex, passCount))
                   .arg(passCount)
                   .arg(done)
                   .arg(total);
    }
    return QStringLiteral("Searching for the critical surface...\n") + line;
}

SearchProgressDisplay::SearchProgressDisplay(int passCount, int lowestCount)
    : passCount_(passCount), lowestCount_(lowestCount), passIndex_(passCount > 0 ? 1 : 0) {}

std::optional<SearchProgressDisplay::Update> SearchProgressDisplay::next(const SearchProgressSnapshot &s) {
    bool movedOn = false;
    bool useFirst = s.phase == 1 && s.firstVerifyTotal >= 0;
    int percent = 0;
    if (useFirst && s.total == s.firstVerifyTotal) {
        percent = percentOf(s.done, s.total);
        useFirst = false;
    } else if (useFirst) {
        // The verification went past the candidates it first announced.
        movedOn = true;
        percent = percentOf(s.done, s.total);
    } else {
        percent = percentOf(s.done, s.total);
        if (s.phase == 0 && passCount_ > 0) {
            if (passDone_ >= 0 && s.done < passDone_)
                ++passIndex_;
            passDone_ = s.done;
        }
    }
    if (s.phase == shownPhase_ && s.done == shownDone_ && percent == shownPercent_)
        return std::nullopt;
    shownPhase_ = s.phase;
    shownDone_ = s.done;
    shownPercent_ = percent;
    const int lowest = useFirst ? s.firstVerifyTotal : lowestCount_;
    return Update{percent, searchProgressLabel(s.phase, s.done, s.total, passIndex_, passCount_, lowest, movedOn)};
}

} // namespace tarvelo
