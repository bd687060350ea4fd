/*
 * Builds closures that run a critical-surface search in the engine, and readies grid passes for
 * them. Building a job searches nothing: the progress and cancel callbacks arrive when the closure
 * is called, and the passes are read from the run at that moment, so prepareGridPasses has to come
 * first. The grid job leaves its side results in the GridSearchRun, while the entry-exit job
 * writes nothing back to its settings.
 */
#include "runs/SearchJobs.h"

#include <exception>
#include <stdexcept>

namespace tarvelo {

using slope_stability::CancelQuery;
using slope_stability::CriticalSurfaceReport;
using slope_stability::GridSearchParams;
using slope_stability::SearchProgress;

void prepareGridPasses(std::vector<GridSearchParams> &passes,
                       const std::function<GridSearchParams(const GridSearchParams &)> &mirror,
                       slope_stability::TrialTally *tally, std::vector<slope_stability::CentreGridFs> *centreGrids,
                       bool crackUsable, const std::vector<std::pair<double, double>> &crackLine) {
    for (GridSearchParams &pass : passes) {
        // The mirror replaces the whole pass, so it has to come before the assignments below; run
        // later, it could discard the tally, the centre-grid list or the crack line.
        if (mirror)
            pass = mirror(pass);
        pass.tally_out = tally;
        pass.centre_grid_out = centreGrids;
        // A grid from a GeoStudio file is searched as the file defines it, crack line included.
        if (crackUsable && !pass.slopew_grid)
            pass.tangent_polyline = crackLine;
    }
}

SearchJob makeGridSearchJob(GridSearchRun &run, const slope_stability::GeometryEngine &geometry, int sliceCount,
                            const slope_stability::AnalyzeOptions &options,
                            const slope_stability::SliceHook &sliceHook) {
    // sliceCount and options are captured by value, so the caller's options may end before the job
    // runs; run, geometry and sliceHook must outlive it.
    return [&run, &geometry, sliceCount, options, &sliceHook](const SearchProgress &searchProgress,
                                                              const SearchProgress &verifyProgress,
                                                              const CancelQuery &cancelQuery) {
        // The passes keep their own copy of the callback: it holds the shared progress block, so a
        // pass kept after the run never calls into a block that is gone.
        const auto search = [&](std::vector<GridSearchParams> &passes) {
            for (GridSearchParams &pass : passes)
                pass.verify_progress = verifyProgress;
            return slope_stability::find_critical_surface_and_verify_grid_union(geometry, passes, sliceCount, options,
                                                                                sliceHook, searchProgress, cancelQuery);
        };
        if (!run.masterPasses.empty()) {
            try {
                // A report is stored only when the search returns, so after a failure secondReport
                // stays empty and the fallback below has nothing to offer.
                run.secondReport = search(run.masterPasses);
            } catch (const slope_stability::SearchCancelled &) {
                // Caught ahead of the general handler, so that a cancel ends the whole job instead
                // of moving on to the grid passes.
                throw;
            } catch (const std::exception &) {
                // The second search only offers a lower circle; finding none is no failure of the run.
            }
        }
        try {
            return search(run.gridPasses);
        } catch (const slope_stability::SearchCancelled &) {
            throw;
        } catch (const std::exception &) {
            // Without a second report the original exception goes on to the caller unchanged.
            if (!run.secondReport)
                throw;
            run.secondAnswerUsed = true;
            return *run.secondReport;
        }
    };
}

SearchJob makeEntryExitSearchJob(const slope_stability::EntryExitSearchParams &settings,
                                 const slope_stability::GeometryEngine &geometry, int sliceCount,
                                 const slope_stability::AnalyzeOptions &options,
                                 const slope_stability::SliceHook &sliceHook) {
    return [&settings, &geometry, sliceCount, options, &sliceHook](const SearchProgress &searchProgress,
                                                                   const SearchProgress &verifyProgress,
                                                                   const CancelQuery &cancelQuery) {
        // The settings are const and shared with the caller, so the verify callback is set on a
        // local copy.
        slope_stability::EntryExitSearchParams copy = settings;
        copy.verify_progress = verifyProgress;
        return slope_stability::find_critical_surface_and_verify_entry_exit(geometry, copy, sliceCount, options,
                                                                            sliceHook, searchProgress, cancelQuery);
    };
}

} // namespace tarvelo
