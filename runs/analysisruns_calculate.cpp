// Calculate: every method on the one surface on screen (the trial circle or the polyline slip
// surface), on the window thread; the default trial circle of a new section; the trial circle and
// its crack face on the canvas.
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "runs/RunLog.h"
#include "runs/RunServices.h"

#include "engine/geometry.h"

#include <QMessageBox>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>

namespace tarvelo {

namespace {

// Three text colours for the status line: plain notes, results that need a second look, and failed
// calculations.
const QString doneInformation = QStringLiteral("color: #069;");
const QString warning = QStringLiteral("color: #a60;");
const QString error = QStringLiteral("color: #a00;");

// The last answer of method that carries no failure note.
std::optional<double> lastAnswerOf(const AnalysisRuns::MethodResults &results, slope_stability::Method method) {
    // Stays empty when the method is absent or every entry of it carries a note. The loop does not
    // stop at a match, so a later answer replaces an earlier one.
    std::optional<double> fs;
    for (const auto &[m, result] : results)
        if (m == method && !result.note)
            fs = result.fs;
    return fs;
}

// The slices of a polyline surface whose base normal force is negative at the converged GLE
// state (Morgenstern-Price, Spencer when that fails), with the interslice shears either side.
struct NegativeNormals {
    // count is the number of slices with a negative normal and rows the number of slices tested.
    // mostNegative means something only when count is above zero.
    int count = 0;
    int rows = 0;
    QString method;
    double mostNegative = 0.0;
};

// Recomputes the interslice forces from an already solved factor of safety and lambda, then tests
// each slice's base normal. An empty return means there was no state to test; a count of zero
// means it was tested and nothing was negative.
std::optional<NegativeNormals> negativeNormals(const std::vector<slope_stability::Slice> &slices,
                                               const AnalysisRuns::SliceDiagramSolve &solve,
                                               const slope_stability::AnalyzeOptions &options) {
    if (slices.empty() || solve.result.note)
        return std::nullopt;
    const double fs = solve.result.fs;
    // A solve that reports no lambda is taken as lambda zero.
    const double lambda = solve.result.lambda.value_or(0.0);
    const slope_stability::IntersliceForces forces = slope_stability::compute_interslice_forces(
        slices, fs, lambda, solve.interslice, options.kh, options.kv, options.interslice_scheme, nullptr, 0.0);
    NegativeNormals found;
    found.rows = static_cast<int>(slices.size());
    found.method = solve.method;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        // Slice i lies between boundaries i and i + 1, so n slices need n + 1 shears. With 3
        // slices the last one reads X[2] and X[3]. A boundary beyond the end of the vector counts
        // as zero shear.
        const double left = i < forces.X.size() ? forces.X[i] : 0.0;
        const double right = i + 1 < forces.X.size() ? forces.X[i + 1] : 0.0;
        const double N = slope_stability::compute_N(slices[i], fs, left, right, options.kh, options.kv, 0.0);
        if (N < 0.0) {
            // The first negative normal seeds the minimum; later ones can only lower it.
            found.mostNegative = found.count == 0 ? N : std::min(found.mostNegative, N);
            ++found.count;
        }
    }
    return found;
}

// Clears runStartPrint at the end of a calculation that took it, however the calculation ends.
class RunPrintGuard {
public:
    // Ownership is settled before the body fills the print. A print that is already there belongs
    // to an outer run, so this guard neither replaces nor clears it.
    RunPrintGuard(std::string &print, const ProjectDocument &document) : print_(print), owned_(print.empty()) {
        if (owned_)
            print_ = document.runInputsNow();
    }
    ~RunPrintGuard() {
        if (owned_)
            print_.clear();
    }
    // Not copyable, since a copy's destructor would clear the print while the calculation still
    // needs it.
    RunPrintGuard(const RunPrintGuard &) = delete;
    RunPrintGuard &operator=(const RunPrintGuard &) = delete;

private:
    // A reference to the caller's string, which must outlive the guard.
    std::string &print_;
    bool owned_;
};

} // namespace

QString AnalysisRuns::poreWaterOffMessage() const {
    const ProjectState &state = document_.state();
    // A dry section has no pore pressure to leave out.
    if (state.water.mode == PorePressureMode::Dry)
        return {};
    // Collects the material ids that regions really use. Negative ids are skipped, and the shorter
    // of the two lists bounds the loop so that neither is read past its end.
    std::set<int> inUse;
    const std::size_t count = std::min(state.regions.size(), state.regionMaterialIds.size());
    for (std::size_t k = 0; k < count; ++k)
        if (state.regionMaterialIds[k] >= 0)
            inUse.insert(state.regionMaterialIds[k]);
    // Names follow the order of the material list, and a material that no region uses is left out.
    QStringList names;
    for (const Material &material : state.materials)
        if (!material.poreWater && inUse.count(material.id) > 0)
            names << material.name;
    return poreWaterOffLine(names);
}

// Gives an empty name when no valid case is open, so callers need no index check of their own.
QString AnalysisRuns::openCaseName() const {
    const int index = document_.openCaseIndex();
    const std::vector<AnalysisCase> &cases = document_.cases();
    if (index < 0 || index >= static_cast<int>(cases.size()))
        return {};
    return cases[static_cast<std::size_t>(index)].name;
}

void AnalysisRuns::setStatus(const QString &styleSheet, const QString &text) {
    if (!statusLine_)
        return;
    statusLine_->setStyleSheet(styleSheet);
    statusLine_->setText(text);
}

// xc is expected in the section's own coordinates, not the mirrored ones used for a right-to-left
// analysis. With quietly set, the pages are refreshed but the canvas is left as it is.
void AnalysisRuns::writeTrialCircle(double xc, double yc, double R, bool quietly) {
    TrialCircle &circle = document_.edit().analysis.trialCircle;
    circle.xc = xc;
    circle.yc = yc;
    circle.r = R;
    services_.refreshAnalysisPages();
    if (!quietly)
        services_.updateCanvasFromInputs();
}

// An empty pick is stored too, so a surface without an answer wipes the case's earlier factor. The
// centre grid values are dropped with it, as they do not describe this result. The stamp comes
// last, once the fields hold the new values.
void AnalysisRuns::storeOpenCasePick(const CriticalPick &pick) {
    const int index = document_.openCaseIndex();
    std::vector<AnalysisCase> &cases = document_.editCases();
    if (index < 0 || index >= static_cast<int>(cases.size()))
        return;
    AnalysisCase &open = cases[static_cast<std::size_t>(index)];
    open.criticalFs = pick.fs;
    open.centreGridFs.clear();
    open.criticalFsMethod = pick.method;
    services_.stampCaseResult(index);
}

// Reports a failure with the circle and section extent that were read, and removes the results of
// earlier runs from table and canvas. All of that is done before the message box opens, because
// exec blocks until the user closes it.
void AnalysisRuns::showCalculateFailure(const QString &message) {
    const ProjectState &state = document_.state();
    const TrialCircle &circle = state.analysis.trialCircle;
    QString text = QStringLiteral("Error: %1").arg(message);
    text += QStringLiteral("\n\nTrial circle as read: Xc = %1, Yc = %2, R = %3 (%4 direction)")
                .arg(fixedNumber(circle.xc, 4), fixedNumber(circle.yc, 4), fixedNumber(circle.r, 4),
                     isDirectionReversed() ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"));
    if (!state.points.empty()) {
        // The declarators are initialised left to right, so xMax and yMax start at minus infinity
        // and the first point replaces all four limits.
        double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
        for (const slope_stability::RegionPoint &p : state.points) {
            xMin = std::min(xMin, p.x);
            xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y);
            yMax = std::max(yMax, p.y);
        }
        text += QStringLiteral("\nSection extent: x %1 to %2, y %3 to %4, from %5 point(s).")
                    .arg(fixedNumber(xMin, 2), fixedNumber(xMax, 2), fixedNumber(yMin, 2), fixedNumber(yMax, 2),
                         QString::number(state.points.size()));
    }
    setStatus(error, text);
    if (QTableWidget *table = services_.resultsTable())
        table->setRowCount(0);
    if (canvas_) {
        canvas_->clearSliceDiagram();
        canvas_->clearCriticalFsLabel();
    }
    hideSearchProgress();
    QMessageBox box(QMessageBox::Warning, tr("Calculate Failed"), text, QMessageBox::Ok, dialogParent_);
    box.setObjectName(QStringLiteral("calculateFailedBox"));
    box.setTextFormat(Qt::PlainText); // the reason may quote a name
    box.exec();
}

void AnalysisRuns::onCalculateClicked() {
    // Edits still being typed must reach the document first, because everything below reads its
    // state.
    services_.commitPendingEdits();
    if (canvas_)
        canvas_->setFocus(Qt::OtherFocusReason);
    document_.edit().analysis.trialCircle.shown = true;
    if (statusLine_)
        statusLine_->clear();
    services_.updateCanvasFromInputs();
    // Must be a named object: it holds the print until the function returns, through the early
    // polyline return and both handlers. It is taken after the edits above, so the print describes
    // the inputs actually used.
    const RunPrintGuard printGuard(runStartPrint_, document_);
    runBlockWarning_.clear(); // a single surface carries no search's warning

    // Read outside the try block because the tension crack handler needs it.
    const QString caseName = openCaseName();
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);
        if (document_.state().analysis.slipSurface.shape == SlipSurfaceSettings::Polyline) {
            // The returned pick can be ignored, since the callee has already stored it and written
            // the status line.
            calculatePolylineSurface(inputs, *geometry, false);
            services_.recordCaseResultDetails();
            return;
        }

        const TrialCircle circle = document_.state().analysis.trialCircle;
        const TensionCrackInputs crack = document_.state().tensionCrack;
        // A right-to-left analysis runs on a section mirrored in x, so only the centre's x changes
        // sign: 12 becomes -12, while yc and r stay.
        const double xc = isDirectionReversed() ? -circle.xc : circle.xc;
        const std::vector<slope_stability::Slice> slices =
            generateSlicesWithExtras(*geometry, inputs.reinforcements, inputs.crackLine, xc, circle.yc, circle.r,
                                     document_.state().analysis.sliceCount);
        RunServices::Refusals refusals;
        const MethodResults results = analyzeAllMethodsExplained(slices, methodOptions(), &refusals);
        services_.populateResultsTable(results, caseName, false, &refusals);
        services_.updateSliceDiagram();
        services_.updateContourOverlay();

        const QString massLine = specifiedCircleMassLine(*geometry);
        const CriticalPick pick = pickCriticalFs(results);
        if (canvas_) {
            if (pick.fs)
                canvas_->setCriticalFsLabel(*pick.fs, pick.method);
            else
                canvas_->clearCriticalFsLabel();
        }
        // Has to come before recordCaseResultDetails, which runs at the end of the calculation.
        storeOpenCasePick(pick);

        QString text = poreWaterOffMessage();
        // A circle without any factor of safety is never reported as a plain note.
        bool warn = !text.isEmpty() || !pick.fs;
        // Puts a line break only between lines, so the message never starts with a blank one.
        const auto addLine = [&text](const QString &line) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += line;
        };
        if (crack.angleEnabled)
            addLine(crackAngleLine(crack.angleDeg, crestSlicesRemoved(), static_cast<int>(slices.size())));
        // The tension zone is judged at Bishop's factor, so the check is skipped when Bishop gave
        // no answer.
        if (const std::optional<double> bishop = lastAnswerOf(results, slope_stability::Method::bishop)) {
            const TensionZone zone = detectTensionZone(slices, *bishop, *geometry, xc, circle.yc, circle.r);
            if (zone.count > 0) {
                const std::optional<double> fellenius =
                    felleniusForComparison(slices, lastAnswerOf(results, slope_stability::Method::fellenius));
                // A tension zone alone is a plain note; it becomes a warning when Fellenius comes
                // out higher than Bishop.
                if (fellenius && *fellenius > *bishop)
                    warn = true;
                addLine(tensionZoneMessage(zone, *bishop, fellenius));
            }
        }
        if (!massLine.isEmpty())
            addLine(massLine);
        const QString anchorsNote = anchorsAlongSlidingNote(
            slices, inputs, slope_stability::circular_shape(xc, circle.yc, circle.r), *geometry);
        if (!anchorsNote.isEmpty()) {
            addLine(anchorsNote);
            warn = true;
        }
        if (!text.isEmpty())
            setStatus(warn ? warning : doneInformation, text);
        services_.recordCaseResultDetails();
    } catch (const slope_stability::TensionCrackError &e) {
        services_.showTensionCrackRefusal(caseName, QString::fromStdString(e.what()), false);
    } catch (const std::exception &e) {
        showCalculateFailure(runFailureText(e));
    }
}

// Shared by the Calculate button and the case run. It fills the table, stores the pick, redraws
// the canvas labels and writes the status line. Exceptions from slicing or the analysis pass to
// the caller, which reports them.
AnalysisRuns::CriticalPick AnalysisRuns::calculatePolylineSurface(const GeometryInputs &inputs,
                                                                  const slope_stability::GeometryEngine &engine,
                                                                  bool append) {
    const ProjectState &state = document_.state();
    const slope_stability::AnalysisSlices sliced = generatePolylineSlices(engine, inputs, state.analysis.sliceCount);
    const slope_stability::AnalyzeOptions options = methodOptions();
    const MethodResults results = slope_stability::analyze_all_methods(sliced.slices, options);
    services_.populateResultsTable(results, openCaseName(), append, nullptr);
    if (canvas_) {
        // Contours, grid labels and the old factor belong to earlier results, so they go before
        // the new label is set.
        canvas_->clearContourOverlay();
        canvas_->clearGridFsLabels();
        canvas_->clearCriticalFsLabel();
    }
    services_.updateSliceDiagram();

    const CriticalPick pick = pickCriticalFs(results);
    storeOpenCasePick(pick);
    if (pick.fs && canvas_)
        canvas_->setCriticalFsLabel(*pick.fs, pick.method);

    const bool reversed = isDirectionReversed();
    std::optional<double> crackX;
    // The engine's crack position is mirrored back for display: with the direction reversed, -8 is
    // shown as 8.
    if (sliced.crack_placed)
        crackX = reversed ? -sliced.crack_x : sliced.crack_x;
    // Left empty when the crack angle is off, which keeps "not applied" apart from "applied, but
    // no slice removed".
    std::optional<int> angleRemoved;
    if (state.tensionCrack.angleEnabled)
        angleRemoved = sliced.angle_dropped;
    const SlipSurfaceSettings &slip = state.analysis.slipSurface;
    QString text = polylineSurfaceLine(static_cast<int>(sliced.slices.size()), slip.axisX, slip.axisY, pick.fs,
                                       pick.method, crackX, angleRemoved);

    bool tensionWarn = false;
    if (pick.fs) {
        std::optional<NegativeNormals> tension;
        try {
            tension = negativeNormals(sliced.slices, solveForSliceDiagram(sliced.slices, options), options);
        } catch (const std::exception &) {
            // No equilibrium state to count on: no line, as when there is no table.
        }
        if (tension && tension->count > 0) {
            text += polylineTensionLine(tension->count, tension->rows, tension->method, tension->mostNegative);
            // Warns when more than a quarter of the slices have a negative normal, in whole
            // numbers to avoid rounding. With 20 slices, 5 give 20 > 20 and no warning; 6 give 24
            // > 20 and a warning.
            tensionWarn = 4 * tension->count > tension->rows;
        }
    }

    const QString anchorsNote =
        inputs.slipPolyline
            ? anchorsAlongSlidingNote(sliced.slices, inputs,
                                      slope_stability::polyline_shape(*inputs.slipPolyline, inputs.axisX, inputs.axisY),
                                      engine)
            : QString();
    if (!anchorsNote.isEmpty())
        text += QLatin1Char('\n') + anchorsNote;

    const QString pore = poreWaterOffMessage();
    QString style;
    // The pore water line goes first and forces the warning colour, whatever the rest of the text
    // says.
    if (!pore.isEmpty()) {
        text = pore + QLatin1Char('\n') + text;
        style = warning;
    } else {
        style = !pick.fs || tensionWarn || !anchorsNote.isEmpty() ? warning : doneInformation;
    }
    setStatus(style, text);
    return pick;
}

// Finds the steepest fall of the ground line from samples and places a circle through its foot.
// Whenever no fall can be found, the stored circle is left untouched.
void AnalysisRuns::setTrialCircleForCurrentSection() {
    try {
        const GeometryInputs inputs = computeGeometryInputs();
        if (inputs.points.empty())
            return;
        const auto [lowest, highest] = std::minmax_element(
            inputs.points.begin(), inputs.points.end(),
            [](const slope_stability::RegionPoint &a, const slope_stability::RegionPoint &b) { return a.x < b.x; });
        const double xMin = lowest->x, xMax = highest->x;
        // A section without width has no ground line to sample.
        if (xMin == xMax)
            return;
        const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);

        // 400 intervals need 401 samples. A section from x = 0 to 40 is sampled every 0.1, and a
        // bench narrower than the spacing can be missed.
        constexpr int intervals = 400;
        std::vector<double> xs(intervals + 1), ys(intervals + 1);
        for (int i = 0; i <= intervals; ++i) {
            xs[i] = xMin + i * (xMax - xMin) / intervals;
            ys[i] = geometry->ground_elevation(xs[i]);
        }
        // The steepest fall is the longest run of samples that each lie lower than the one before;
        // of equal drops the first wins.
        double bestDrop = 0.0;
        int bestTop = 0, bestBottom = 0;
        int runTop = 0;
        // Runs are compared by their total drop, not by their length. The strict comparison keeps
        // the first of equal drops.
        const auto closeRun = [&](int bottom) {
            const double drop = ys[runTop] - ys[bottom];
            if (drop > bestDrop) {
                bestDrop = drop;
                bestTop = runTop;
                bestBottom = bottom;
            }
        };
        for (int i = 1; i <= intervals; ++i) {
            // A level or rising step ends the run; the tolerance makes a fall of rounding size
            // count as level. For heights 10, 10, 8, 5, 5 the run goes from sample 1 to sample 3,
            // with a drop of 5.
            if (ys[i] < ys[i - 1] - 1e-9)
                continue;
            closeRun(i - 1);
            runTop = i;
        }
        // A fall that reaches the last sample is never closed inside the loop.
        closeRun(intervals);
        if (!(bestDrop > 1e-6))
            return;

        const double xt = xs[bestTop], yt = ys[bestTop];
        const double xb = xs[bestBottom], yb = ys[bestBottom];
        // The centre sits halfway along the fall and one drop above its top, and the radius
        // reaches the foot. A top at (10, 20) and a foot at (30, 10) give a centre of (20, 30) and
        // R of about 22.36.
        const double xc = xt + (xb - xt) / 2.0;
        const double yc = yt + bestDrop;
        const double R = std::hypot(xc - xb, yc - yb);
        // Turns the engine's x back into the section's own before storing, the reverse of what
        // Calculate does.
        writeTrialCircle(isDirectionReversed() ? -xc : xc, yc, R, true);
    } catch (const std::exception &) {
        // A section the engine cannot read keeps the circle it had.
    }
}

// Draws from the document's state alone, so it can be called again after any change. Each path
// either sets or clears circle and crack, so no old drawing is left behind.
void AnalysisRuns::showTrialCircleOnCanvas() {
    if (!canvas_)
        return;
    const ProjectState &state = document_.state();
    const TrialCircle circle = state.analysis.trialCircle;
    if (circle.shown)
        canvas_->setCircle({circle.xc, circle.yc, circle.r});
    else
        canvas_->clearCircle();

    const TensionCrackInputs &crack = state.tensionCrack;
    // A crack line that is switched on takes precedence over the crack angle. The angle needs a
    // circle to act on, so it counts only while the circle is shown.
    bool crackOn = false;
    bool angleOn = false;
    if (crack.enabled) {
        crackOn = true;
    } else if (crack.angleEnabled && circle.shown) {
        angleOn = true;
    } else {
        canvas_->clearTensionCrack();
        return;
    }
    try {
        const std::optional<SlopeCanvas::CrackFace> face =
            circleCrackFace(isDirectionReversed(), circle.xc, circle.yc, circle.r, state.analysis.sliceCount,
                            crack.line, crackOn, angleOn, crack.angleDeg, {crack.waterFraction, crack.waterDepth});
        if (face)
            canvas_->setTensionCrack(face->x, face->yTop, face->yBottom, face->waterFilled);
        else
            canvas_->clearTensionCrack();
    } catch (const std::exception &) {
        // Without this, a failed computation would leave the previous crack face beside the new
        // circle.
        canvas_->clearTensionCrack();
    }
}

} // namespace tarvelo
