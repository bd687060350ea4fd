// The finish of a circular search: the critical circle into the circle fields and onto the
// section, the results table and the open case, the contour, and the run log of the search on the
// status line.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/geometry.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

// Starts a new line for the text and skips an empty one, so callers can pass a note without first
// checking whether it applies. The text should already hold its first line, as the newline goes in
// front.
void addLine(QString &text, const QString &line) {
    if (!line.isEmpty())
        text += QLatin1Char('\n') + line;
}

// The F.S. of the last answer of method that carries no note.
std::optional<double> lastPlainFs(const AnalysisRuns::MethodResults &results, slope_stability::Method method) {
    // Later answers overwrite earlier ones, and the result stays empty when the method was not run
    // or each of its answers carries a note.
    std::optional<double> fs;
    for (const auto &[m, result] : results)
        if (m == method && !result.note)
            fs = result.fs;
    return fs;
}

QString searchMethodLabel(int method) {
    return method == SearchSettings::GridSearch ? AnalysisRuns::tr("Grid Search")
                                                : AnalysisRuns::tr("Entry-Exit Search");
}

// 180 divided by pi: the slices' phi is in radians, the status line's angles are in degrees.
constexpr double kRadToDeg = 57.29577951308232;

} // namespace

// Works in two frames: the report and the geometry are in the engine's, the circle fields and the
// user's messages in the window's. The fields and results table are filled first, then the open
// case is stamped, and only then is the circle optimised and the status text built. Returns the
// optimised F.S. when that surface was applied, otherwise the picked one, which may be empty.
std::optional<double> AnalysisRuns::finishCircularSearch(const QString &caseName, bool append,
                                                         CircularSearchOutcome &outcome,
                                                         const slope_stability::GeometryEngine &geometry) {
    const slope_stability::CriticalSurfaceReport &report = outcome.report;
    const bool reversed = isDirectionReversed();
    const int method = document_.state().analysis.search.method;
    const int sliceCount = document_.state().analysis.sliceCount;

    // The circle fields hold the critical circle in the window's frame.
    {
        TrialCircle &circle = document_.edit().analysis.trialCircle;
        // Only x changes sign between the frames: for a reversed section an engine centre at x =
        // 40 is stored as -40, with yc and the radius as they are.
        circle.xc = reversed ? -report.trial.xc : report.trial.xc;
        circle.yc = report.trial.yc;
        circle.r = report.trial.radius;
        services_.refreshAnalysisPages();
    }
    services_.updateCanvasFromInputs();
    document_.pushSnapshotIfChanged(QStringLiteral("Search Critical Surface"));
    const int openIndex = document_.openCaseIndex();
    // The index is checked against the list because it is used below to write into the case.
    const bool caseOpen = openIndex >= 0 && openIndex < int(document_.cases().size());
    // The open case is stamped below, once its F.S. is in.
    services_.holdOpenCaseStamp(caseOpen);
    services_.populateResultsTable(report.methods, caseName, append, nullptr);
    services_.holdOpenCaseStamp(false);
    services_.updateSliceDiagram();

    const CriticalPick pick = pickCriticalFs(report.methods);
    // A label left from an earlier run would stand for a circle no longer shown.
    if (canvas_) {
        if (pick.fs)
            canvas_->setCriticalFsLabel(*pick.fs, pick.method);
        else
            canvas_->clearCriticalFsLabel();
    }

    if (caseOpen) {
        AnalysisCase &entry = document_.editCases()[std::size_t(openIndex)];
        entry.criticalFs = pick.fs;
        entry.criticalFsMethod = pick.method;
        // The grids are moved, so outcome.centreGrids must not be read after this. They go into
        // the case before the contour overlay is updated below.
        entry.centreGridFs = std::move(outcome.centreGrids);
        services_.stampCaseResult(openIndex);
    }
    services_.updateContourOverlay();

    // Optimising the critical circle, when asked for; an applied surface ends the run with its own log.
    const CircleOptimization optimization =
        optimizeCriticalCircle(geometry, computeGeometryInputs(), outcome.limits, pick, report.fs, append);
    // An applied surface leaves here, so none of the circle's notes below are written for it.
    // Otherwise optimization.runText is added at the very end.
    if (optimization.applied)
        return optimization.fs;

    // The run log of the search.
    if (statusLine_)
        statusLine_->setStyleSheet(QStringLiteral("color: #060;"));
    // A copy in the window's frame for the messages that name the centre. Calls that also take the
    // engine's geometry keep using report.trial.
    slope_stability::TrialResult trial = report.trial;
    if (reversed)
        trial.xc = -trial.xc;
    QString text = criticalSurfaceStatusLines(trial, searchMethodLabel(method), report.fs);
    addLine(text, searchTallyLine(searchTally_));

    const SearchSettings &search = document_.state().analysis.search;
    const bool fileGrid = method == SearchSettings::GridSearch && search.slopewGridEnabled && search.slopewGrid;
    QString label;
    if (fileGrid)
        label = QStringLiteral("SLOPE/W's grid from the file");
    else if (method == SearchSettings::EntryExitSearch)
        label = QStringLiteral("Entry-Exit");
    QString choice = labelledChoiceLine(gleChoiceLine(report.trial), label, report.trial);
    // fieldsFs has a value only when the second search's answer was taken; it may be NaN, when the
    // page's grid had no F.S.
    if (method == SearchSettings::GridSearch && !fileGrid && outcome.fieldsFs)
        choice += masterSearchLowerNote(*outcome.fieldsFs, outcome.secondAcross, outcome.secondUp, outcome.secondRadii);
    addLine(text, choice);
    if (method == SearchSettings::GridSearch)
        addLine(text, gridSearchSettingsLine());
    if (method == SearchSettings::EntryExitSearch) {
        const std::array<slope_stability::RangeOnGround, 2> walked = entryExitRangesOnGround();
        addLine(text, entryExitGroundLine(walked[0].departure, walked[1].departure));
    }
    const QString aboveCrack =
        aboveCrackLineNote(searchTally_.by_refusal[std::size_t(slope_stability::TrialRefusal::AboveCrackLine)]);
    addLine(text, aboveCrack);
    // The case keeps these notes on a single line, parted by two spaces, where the status text
    // gives each its own line. The model-end note joins it further down.
    if (caseOpen) {
        QString line = choice;
        if (!aboveCrack.isEmpty())
            line = line.isEmpty() ? aboveCrack : line + QStringLiteral("  ") + aboveCrack;
        document_.editCases()[std::size_t(openIndex)].gleChoiceLine = line;
    }
    addLine(text, gleAnswersLine(report.methods));

    // The touch test needs a real circle, so a radius of zero skips it.
    if (report.trial.radius > 0.0) {
        try {
            const GeometryInputs inputs = computeGeometryInputs();
            const std::shared_ptr<const slope_stability::RegionGeometry> touchGeometry = buildGeometry(inputs);
            addLine(text, groundTouchLine(*touchGeometry, report.trial.xc, report.trial.yc, report.trial.radius, true));
        } catch (const std::exception &) {
            // The note is left out when the section cannot be read again.
        }
    }

    // The circle as the fields now hold it, sliced for display.
    const TrialCircle shown = document_.state().analysis.trialCircle;
    // Turns the field's x back for slicing: an engine centre of 40, stored as -40 in a reversed
    // section, is 40 again here.
    const double engineXc = reversed ? -shown.xc : shown.xc;
    std::vector<slope_stability::Slice> displaySlices;
    std::shared_ptr<const slope_stability::RegionGeometry> displayGeometry;
    QString anchorsNote;
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        displayGeometry = buildGeometry(inputs);
        displaySlices = generateSlicesWithExtras(*displayGeometry, inputs.reinforcements, inputs.crackLine, engineXc,
                                                 shown.yc, shown.r, sliceCount);
        anchorsNote = anchorsAlongSlidingNote(
            displaySlices, inputs, slope_stability::circular_shape(engineXc, shown.yc, shown.r), *displayGeometry);
    } catch (const std::exception &) {
        // Empty slices mark the failure for the rest of the method: the slice count, the slices'
        // end angles and the tension zone check are then passed over.
        displaySlices.clear();
    }
    if (!displaySlices.empty())
        addLine(text, cutIntoSlicesLine(int(displaySlices.size()), sliceCount));
    addLine(text, shallowSurfaceLine(report.trial.max_depth, displaySlices));

    const QString poreWaterOff = poreWaterOffMessage();
    addLine(text, poreWaterOff);
    addLine(text, anchorsNote);
    bool warn = !poreWaterOff.isEmpty() || !anchorsNote.isEmpty();

    // The bounds check is only for the page's own grid; a grid from the file has its centres fixed
    // and entry-exit has no box of centres.
    if (method == SearchSettings::GridSearch && !fileGrid) {
        // This pass is in the window's frame, so it is compared with trial and not with
        // report.trial.
        slope_stability::GridSearchParams pass = effectiveGridParams(true);
        XY xWalk;
        XY yWalk;
        if (autoWalkBounds(pass, xWalk, yWalk)) {
            // The ends of a range may come in either order, and the small margin keeps a centre
            // lying on the edge from counting as outside.
            const auto outside = [](double v, XY range) {
                const double lo = std::min(range.first, range.second);
                const double hi = std::max(range.first, range.second);
                return v < lo - 1e-9 || v > hi + 1e-9;
            };
            if (outside(trial.xc, pass.xc_range) || outside(trial.yc, pass.yc_range))
                text += searchExtendedLine(trial.xc, trial.yc);
            // Stretches a range to the walked bounds while keeping the spacing of its centres. A
            // range of 0 to 40 with 5 centres has a spacing of 10, so a walk from -20 to 60 gives
            // 80 / 10 + 1 = 9 centres. The max avoids a division by zero for a single centre, and
            // a range without width keeps its count.
            const auto widen = [](XY &range, int &count, XY walk) {
                const double lo = std::min(range.first, range.second);
                const double hi = std::max(range.first, range.second);
                const double spacing = (hi - lo) / std::max(count - 1, 1);
                range = walk;
                if (spacing > 0.0)
                    count = int(std::lround((walk.second - walk.first) / spacing)) + 1;
            };
            widen(pass.xc_range, pass.nx, xWalk);
            widen(pass.yc_range, pass.ny, yWalk);
        }
        // Checked against the widened pass, so a centre on the edge of the page's box is not
        // judged by that box when the search was free to walk past it.
        const QString bounds = searchBoundsMessage(trial, pass);
        addLine(text, bounds);
        warn = warn || !bounds.isEmpty();
    }

    const QString modelEnd = modelEndNote(geometry, &report.trial, nullptr);
    addLine(text, modelEnd);
    if (!modelEnd.isEmpty()) {
        warn = true;
        if (caseOpen) {
            QString &line = document_.editCases()[std::size_t(openIndex)].gleChoiceLine;
            line = line.isEmpty() ? modelEnd : line + QStringLiteral("  ") + modelEnd;
        }
    }

    // The angles of the first and last slice bases go beside the trial's own crest and exit
    // angles. Without slices only the trial's angles are given, and only if it has a mass.
    if (!displaySlices.empty()) {
        text += endAnglesLine(report.trial.crest_angle_deg, displaySlices.front().phi * kRadToDeg,
                              report.trial.exit_angle_deg, displaySlices.back().phi * kRadToDeg,
                              document_.state().analysis.filters.warnExitAngle);
    } else if (report.trial.mass_area > 0.0) {
        text += exitCrestAnglesLine(report.trial.exit_angle_deg, report.trial.crest_angle_deg);
    }

    // The tension check needs a Bishop F.S. without a note, so a run without one has no tension
    // zone line.
    const std::optional<double> bishopFs = lastPlainFs(report.methods, slope_stability::Method::bishop);
    if (bishopFs && !displaySlices.empty() && displayGeometry) {
        const TensionZone zone =
            detectTensionZone(displaySlices, *bishopFs, *displayGeometry, engineXc, shown.yc, shown.r);
        if (zone.count > 0) {
            const std::optional<double> felleniusFs =
                felleniusForComparison(displaySlices, lastPlainFs(report.methods, slope_stability::Method::fellenius));
            // Tension alone adds its line but leaves the colour as it is; only a Fellenius F.S.
            // above Bishop's turns the status to the warning colour.
            if (felleniusFs && *felleniusFs > *bishopFs)
                warn = true;
            addLine(text, tensionZoneMessage(zone, *bishopFs, felleniusFs));
        }
    }
    displayGeometry.reset();

    if (statusLine_) {
        // Replaces the green set before the notes were gathered: amber if a note above asked for
        // attention.
        statusLine_->setStyleSheet(warn ? QStringLiteral("color: #a60;") : QStringLiteral("color: #060;"));
        statusLine_->setText(text + optimization.runText);
    }
    return pick.fs;
}

} // namespace tarvelo
