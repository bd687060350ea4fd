#pragma once
// The two circular searches a run hands to the search thread: the grid job (the second search over
// the master grid, then the grid of the search page) and the entry-exit job, and the preparation of
// a list of grid passes before the job runs. A job refers to the run's values, which the run keeps
// alive and leaves alone until runSearchOffThread returns.
#include "runs/SearchProgress.h"

#include "engine/search.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace slope_stability {
class GeometryEngine;
}

namespace tarvelo {

// The grid passes of a run and what the grid job leaves in them.
struct GridSearchRun {
    std::vector<slope_stability::GridSearchParams> gridPasses;   // the grid of the search page
    std::vector<slope_stability::GridSearchParams> masterPasses; // the second search; empty when none
    // The second search's report when it found one.
    std::optional<slope_stability::CriticalSurfaceReport> secondReport;
    // The job returned the second search's report because the grid of the search page failed.
    bool secondAnswerUsed = false;
};

// Prepares every pass in place: its mirrored form (mirror may be empty: the pass is kept), the
// tally and the centre-grid list the search fills (either may be null), and the crack line when the
// crack is usable and the pass is not a grid taken from a GeoStudio file.
void prepareGridPasses(
    std::vector<slope_stability::GridSearchParams> &passes,
    const std::function<slope_stability::GridSearchParams(const slope_stability::GridSearchParams &)> &mirror,
    slope_stability::TrialTally *tally, std::vector<slope_stability::CentreGridFs> *centreGrids, bool crackUsable,
    const std::vector<std::pair<double, double>> &crackLine);

// The grid job over run: the master passes first when there are any (a failure other than a cancel
// is forgotten), then the grid passes, whose report it returns; when those fail other than by a
// cancel after the second search found a report, that report instead (secondAnswerUsed set).
// run, geometry and sliceHook are referred to, not copied.
SearchJob makeGridSearchJob(GridSearchRun &run, const slope_stability::GeometryEngine &geometry, int sliceCount,
                            const slope_stability::AnalyzeOptions &options,
                            const slope_stability::SliceHook &sliceHook);

// The entry-exit job over a copy of settings (taken when the job runs); every failure passes on.
SearchJob makeEntryExitSearchJob(const slope_stability::EntryExitSearchParams &settings,
                                 const slope_stability::GeometryEngine &geometry, int sliceCount,
                                 const slope_stability::AnalyzeOptions &options,
                                 const slope_stability::SliceHook &sliceHook);

} // namespace tarvelo
