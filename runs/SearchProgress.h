#pragma once
// The window side of a circular search that runs on a thread of its own: the block of state the
// search thread and the window thread share, the callbacks the engine reports through, when the
// progress dialog comes up, and what it says. AnalysisRuns::runSearchOffThread puts them together;
// everything here is free of widgets so that it can be checked without a window.
#include "engine/cancel.h"
#include "engine/search.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tarvelo {

// A circular search handed to the search thread: it reports the trial circles through the first
// callback and the verification of the best candidates through the second, and stops with
// slope_stability::SearchCancelled once either answers false or the cancel query answers true.
using SearchJob = std::function<slope_stability::CriticalSurfaceReport(
    const slope_stability::SearchProgress &searchProgress, const slope_stability::SearchProgress &verifyProgress,
    const slope_stability::CancelQuery &cancelQuery)>;

// Shared by the window thread and the search thread for one search.
struct SearchShared {
    std::mutex mutex; // guards done, total, phase and firstVerifyTotal
    int done = 0;
    int total = 0;
    int phase = 0;             // 0 trial circles, 1 verification of the best candidates
    int firstVerifyTotal = -1; // total of the first verification report since the last search report
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false}; // set last by the search thread, after report or error
    // Wakes the window thread's wait as the search ends.
    std::condition_variable finishedSignal;
    std::atomic<bool> acceptedSeen{false};
    std::exception_ptr error;
    slope_stability::CriticalSurfaceReport report;
};

// Called by the search thread as its last act: sets finished and wakes the waiting window thread.
void markFinished(SearchShared &shared);
// Waits until the search has finished or the time is up, whichever comes first; true when it has
// finished. The window thread's pause between two rounds of events, which ends with the search.
bool waitForFinish(SearchShared &shared, std::chrono::milliseconds atMost);

// The four progress integers, read together under the mutex.
struct SearchProgressSnapshot {
    int phase = 0;
    int done = 0;
    int total = 0;
    int firstVerifyTotal = -1;
};
SearchProgressSnapshot readProgress(SearchShared &shared);

struct SearchCallbacks {
    slope_stability::SearchProgress search;
    slope_stability::SearchProgress verify;
    slope_stability::CancelQuery cancel;
};
// The callbacks of one search; each holds the shared block. acceptedCount (may be empty) is asked,
// on the search thread, how many circles were accepted until it first answers above 0.
SearchCallbacks makeSearchCallbacks(const std::shared_ptr<SearchShared> &shared, std::function<int()> acceptedCount);

// Whether a dialog waiting to be shown is shown now: after 400 ms once a circle was accepted or the
// verification began, after 2000 ms in any case.
bool progressShowDue(long long elapsedMs, bool acceptedSeen, int phase);

// The dialog's text: "Searching for the critical surface..." and a line on the phase.
QString searchProgressLabel(int phase, int done, int total, int passIndex, int passCount, int lowestCount,
                            bool movedOn);

// What the dialog shows as the progress reports come in: the percentage, the grid pass the search
// is in (a search report whose count falls back starts the next pass) and the label.
class SearchProgressDisplay {
public:
    SearchProgressDisplay(int passCount, int lowestCount);

    struct Update {
        int percent = 0;
        QString label;
    };
    // The dialog's new value and label, or none when phase, done and percent are as last shown.
    std::optional<Update> next(const SearchProgressSnapshot &snapshot);

    int passIndex() const { return passIndex_; }

private:
    int passCount_;
    int lowestCount_;
    int passIndex_;
    int shownPhase_ = -1;
    int shownDone_ = -1;
    int shownPercent_ = -1;
    int passDone_ = -1;
};

} // namespace tarvelo
