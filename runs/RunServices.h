#pragma once
// What the analysis runs ask of the window around them: the results table and the result views
// (which live in the results folder, below this one), the case list, and the frame's own steps.
// The window answers once; tests answer with a fake.
#include "runs/MethodNames.h"

#include "engine/core.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QTableWidget;

namespace tarvelo {

class RunServices {
public:
    virtual ~RunServices() = default;

    using MethodResults = std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>>;
    using Refusals = std::map<slope_stability::Method, MethodRefusal>;

    // ---- The results table ----
    // One row per method result under caseName; append adds below the rows there are.
    // refusals may be null.
    virtual void populateResultsTable(const MethodResults &results, const QString &caseName, bool append,
                                      const Refusals *refusals) = 0;
    // Every method refused for the tension-crack reason, with "No factor of safety: %1." on the
    // status line.
    virtual void showTensionCrackRefusal(const QString &caseName, const QString &message, bool append) = 0;
    // The table itself: emptied before a run, copied and put back around a cancelled run.
    virtual QTableWidget *resultsTable() const = 0;
    // The notes the results view keeps beside the table (they go back with a cancelled run).
    virtual QStringList analysisWarningLines() const = 0;
    virtual void setAnalysisWarningLines(const QStringList &lines) = 0;
    virtual QString blockSearchWarning() const = 0;
    virtual void setBlockSearchWarning(const QString &text) = 0;
    virtual void refreshResultsSummary() = 0;
    // While held, a fill of the table leaves its columns' widths alone; the release fits them once.
    virtual void holdResultsColumnFit(bool hold) { Q_UNUSED(hold) }
    // While held, a fill whose rows the open case keeps leaves the case unstamped: the run stamps
    // it once its F.S. is set.
    virtual void holdOpenCaseStamp(bool hold) { Q_UNUSED(hold) }

    // ---- The case's result ----
    // Keeps the run's result on case index unless its inputs changed while it ran (then drops it,
    // says so in red and answers false); rebuilds the case list.
    virtual bool stampCaseResult(int index) = 0;
    // Stores the status line's text as the open case's run log and derives its card details.
    virtual void recordCaseResultDetails() = 0;
    virtual void refreshCaseList() = 0;
    // Opens case index in the window (its inputs on every page, exploring ended, its results shown).
    virtual void applyCaseState(int index) = 0;
    // Shows case index's rows in the results table, putting its stored rows back when the table
    // no longer holds them.
    virtual void showCaseResults(int index) = 0;

    // ---- Result views drawn from the surface on screen ----
    virtual void updateSliceDiagram() = 0;
    virtual void updateContourOverlay() = 0;
    // Voids the results shown for a change of the inputs; reason may be empty.
    virtual void invalidateCachedResults(const QString &reason) = 0;

    // ---- The frame ----
    // Ends any edit in progress so that a field being typed in counts.
    virtual void commitPendingEdits() = 0;
    // Redraws the section from the document (the surface, the crack face, the direction line).
    virtual void updateCanvasFromInputs() = 0;
    // Puts the document's analysis inputs back on the pages (after a run wrote the trial circle,
    // the polyline or the axis into the document).
    virtual void refreshAnalysisPages() = 0;

    // [entryexit]
    // The Results page's two contour switches, "Show FS contour overlay" and "Show FS value at
    // each grid point": choices of the view that no record keeps. Without that page neither shows.
    virtual bool contourOverlayShown() const { return false; }
    virtual bool contourValuesShown() const { return false; }
    // The scale the contour is drawn with (F.S. min, F.S. max, isoline interval), none when no
    // contour is drawn, for the Results page's scale fields.
    virtual void showContourScaleInUse(const std::optional<std::array<double, 3>> &scale) { Q_UNUSED(scale) }
};

// Services of runs that only draw on a canvas of their own (a preview, a report's picture): nothing is
// run, so there are no results, pages or other cases to serve.
class DrawingOnlyRunServices : public RunServices {
public:
    void populateResultsTable(const MethodResults &, const QString &, bool, const Refusals *) override {}
    void showTensionCrackRefusal(const QString &, const QString &, bool) override {}
    QTableWidget *resultsTable() const override { return nullptr; }
    QStringList analysisWarningLines() const override { return {}; }
    void setAnalysisWarningLines(const QStringList &) override {}
    QString blockSearchWarning() const override { return {}; }
    void setBlockSearchWarning(const QString &) override {}
    void refreshResultsSummary() override {}
    bool stampCaseResult(int) override { return false; }
    void recordCaseResultDetails() override {}
    void refreshCaseList() override {}
    void applyCaseState(int) override {}
    void showCaseResults(int) override {}
    void updateSliceDiagram() override {}
    void updateContourOverlay() override {}
    void invalidateCachedResults(const QString &) override {}
    void commitPendingEdits() override {}
    void updateCanvasFromInputs() override {}
    void refreshAnalysisPages() override {}
};

} // namespace tarvelo
