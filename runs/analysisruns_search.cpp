// The circular search road of the case run: the grid search (the grid on the search page and the
// second search over the master grid, whichever found the lower circle) or the entry-exit search,
// run on the search thread, and what a search that found nothing says.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/geometry.h"
#include "runs/RunLog.h"
#include "runs/SearchJobs.h"

#include <QMessageBox>
#include <QScopeGuard>

#include <cmath>
#include <limits>

namespace tarvelo {

// Runs the search in the engine's frame and hands its outcome to finishCircularSearch, whose F.S.
// is returned. The result is empty after a cancelled or failed search, and also when the finish
// has no F.S. to give. The locals here must outlive the search thread's work, since the job and
// its progress count refer to them.
std::optional<double> AnalysisRuns::runCircularSearchRoad(const QString &caseName, bool append) {
    const bool gridSearch = document_.state().analysis.search.method == SearchSettings::GridSearch;
    try {
        searchTally_ = slope_stability::TrialTally{};
        document_.edit().analysis.trialCircle.shown = true;

        const GeometryInputs inputs = computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        const slope_stability::AnalyzeOptions options = methodOptions();
        const int sliceCount = document_.state().analysis.sliceCount;
        // The hook keeps the bare geometry pointer, so the shared pointer above has to stay in
        // scope until the search has ended.
        const slope_stability::SliceHook hook = makeSearchSliceHook(inputs, geometry.get(), sliceCount);

        CircularSearchOutcome outcome;
        // The progress display's pass counts go back to 0 however the search ends.
        const auto countsEnd = qScopeGuard([this] {
            searchPassCount_ = 0;
            searchLowestCount_ = 0;
        });

        if (gridSearch) {
            GridSearchRun run;
            run.gridPasses = gridSearchPasses();
            // The limits are turned to the engine's frame here because the passes themselves are
            // still in the window's frame; the mirror is only handed to prepareGridPasses further
            // down.
            if (!run.gridPasses.empty())
                outcome.limits = mirrorGridParamsIfReversed(run.gridPasses.front()).limits;
            // A SLOPE/W grid is searched alone: with one present, masterPasses stays empty and no
            // second search is set up.
            const bool fileGrid = !run.gridPasses.empty() && run.gridPasses.front().slopew_grid.has_value();
            if (!fileGrid)
                run.masterPasses = masterGridPasses();
            if (!run.masterPasses.empty()) {
                const slope_stability::GridSearchParams &last = run.masterPasses.back();
                outcome.secondAcross = last.nx;
                outcome.secondUp = last.ny;
                outcome.secondRadii = last.n_radii;
            }
            // The same condition as in makeSearchSliceHook, so that the passes and the hook agree
            // on whether there is a crack: a line needs at least two points.
            const bool crackUsable = document_.state().tensionCrack.enabled && inputs.crackLine.size() >= 2;
            // The second search counts apart, so that searchTally_ keeps to the page's grid in the
            // status lines and the failure text. Only the progress count adds the two.
            slope_stability::TrialTally secondTally;
            std::vector<slope_stability::CentreGridFs> fieldsGrids;
            std::vector<slope_stability::CentreGridFs> secondGrids;
            const auto mirror = [this](const slope_stability::GridSearchParams &pass) {
                return mirrorGridParamsIfReversed(pass);
            };
            prepareGridPasses(run.gridPasses, mirror, &searchTally_, &fieldsGrids, crackUsable, inputs.crackLine);
            prepareGridPasses(run.masterPasses, mirror, &secondTally, &secondGrids, crackUsable, inputs.crackLine);

            searchPassCount_ = int(run.gridPasses.size() + run.masterPasses.size());
            searchLowestCount_ = run.gridPasses.empty() ? 0 : run.gridPasses.front().lowest_n;

            const SearchJob job = makeGridSearchJob(run, *geometry, sliceCount, options, hook);
            outcome.report =
                runSearchOffThread(job, [this, &secondTally] { return searchTally_.accepted + secondTally.accepted; });
            outcome.centreGrids = std::move(fieldsGrids);

            // The job's report is already the second search's here, so only the centre grids are
            // swapped. NaN marks a page grid without an F.S. of its own, while a fieldsFs left
            // empty means the second search's answer was not taken.
            if (run.secondAnswerUsed) {
                outcome.fieldsFs = std::numeric_limits<double>::quiet_NaN();
                outcome.centreGrids = std::move(secondGrids);
            } else if (run.secondReport) {
                const CriticalPick fields = pickCriticalFs(outcome.report.methods);
                const CriticalPick second = pickCriticalFs(run.secondReport->methods);
                // A relative margin keeps the grid on the page's answer when the two are the same circle.
                if (second.fs && (!fields.fs || *second.fs < 0.999999 * *fields.fs)) {
                    outcome.fieldsFs = fields.fs ? *fields.fs : std::numeric_limits<double>::quiet_NaN();
                    outcome.report = *run.secondReport;
                    outcome.centreGrids = std::move(secondGrids);
                }
            }
        } else {
            slope_stability::EntryExitSearchParams settings =
                mirrorEntryExitParamsIfReversed(computeDefaultEntryExitParams());
            outcome.limits = settings.limits;
            settings.tally_out = &searchTally_;
            const SearchJob job = makeEntryExitSearchJob(settings, *geometry, sliceCount, options, hook);
            outcome.report = runSearchOffThread(job, [this] { return searchTally_.accepted; });
        }
        // The guard above fires only once the return expression has been evaluated, so without
        // this reset the finish would still run with the search's counts.
        searchPassCount_ = 0;
        searchLowestCount_ = 0;

        return finishCircularSearch(caseName, append, outcome, *geometry);
    } catch (const slope_stability::SearchCancelled &) {
        // The run command says the run was cancelled.
    } catch (const std::exception &error) {
        reportCircularSearchFailure(caseName, gridSearch, error);
    }
    return std::nullopt;
}

void AnalysisRuns::reportCircularSearchFailure(const QString &caseName, bool gridSearch, const std::exception &error) {
    const bool optimizeOn = document_.state().analysis.search.optimize;
    const QString message = runFailureText(error);
    if (statusLine_) {
        statusLine_->setStyleSheet(QStringLiteral("color: #a00;"));
        statusLine_->setText(searchFailureText(gridSearch, searchTally_, message, optimizeOn));
    }
    QString boxText = message;
    // When no trial circle was accepted, the box gives advice in place of the bare reason; the
    // status line still gets the reason through searchFailureText.
    if (!noSurfaceAcceptedLine(searchTally_).isEmpty()) {
        boxText = directionHintLine() + QStringLiteral("\n\n") + noTrialCircleAdvice(gridSearch);
        if (optimizeOn)
            boxText += optimizationNoStartLine();
    }
    hideSearchProgress();
    // Both texts go in with one arg call, so a "%2" typed in a case's name is not taken for a
    // placeholder.
    if (!caseName.isEmpty())
        boxText = QStringLiteral("Case \"%1\":\n\n%2").arg(caseName, boxText);
    QMessageBox box(QMessageBox::Warning, tr("Search Critical Surface Failed"), boxText, QMessageBox::Ok,
                    dialogParent_);
    box.setObjectName(QStringLiteral("searchFailedBox"));
    box.setTextFormat(Qt::PlainText); // the case's name and the reason are text
    box.exec();
}

} // namespace tarvelo
