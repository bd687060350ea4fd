/*
 * Draws one case of a project on a separate canvas by working on a private copy of the records.
 * The constructor copies the document, creates analysis runs tied to that copy and that canvas,
 * and takes over the window's display settings. Each open() then loads a case into the copy and
 * redraws in a fixed order: section, slip surface and search inputs, results, overlays, and the
 * zoom last. The canvas keeps callbacks that point at the runs, so the two have linked lifetimes.
 * The same canvas serves one open() after another, so what a case lacks is mostly cleared
 * explicitly.
 */
#include "report/CaseCanvas.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "inputs/SectionScene.h"
#include "results/CaseOverlays.h"
#include "results/SliceForces.h"
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"

#include <QStringList>

#include <exception>

namespace tarvelo {

namespace {

// The runs of the copy are asked only for what they draw on its canvas, with the contours as the
// window shows them.
class PictureServices : public DrawingOnlyRunServices {
public:
    explicit PictureServices(const CaseCanvasChoices &choices) : choices_(choices) {}
    bool contourOverlayShown() const override { return choices_.contourShown; }
    bool contourValuesShown() const override { return choices_.contourValuesShown; }

private:
    // Held by value, so the answers do not depend on the caller's struct staying alive.
    CaseCanvasChoices choices_;
};

// The display settings of the window's canvas: how things are drawn, not what.
void takeDisplaySettings(SlopeCanvas &canvas, const SlopeCanvas &window) {
    // Copies one setting at a time from the window, which is only read. A display setting added to
    // the canvas shows up in the copy only once it is passed on here.
    canvas.setSoilPalette(window.soilPalette());
    canvas.setSlipStyle(window.slipStyle());
    canvas.setFsDecimals(window.fsDecimals());
    canvas.setFsLabelStyle(window.fsLabelStyle());
    canvas.setContourStyle(window.resultsShown().contourStyle);
    const SlopeCanvas::ViewChoices &view = window.viewChoices();
    // Each group has one bit in viewGroups: the value 5 (binary 101) shows groups 0 and 2 and
    // hides group 1. The loop ends with WaterTablePoints, so a group placed after it in the enum
    // would not be copied.
    for (int group = 0; group <= SlopeCanvas::WaterTablePoints; ++group)
        canvas.setViewGroupShown(SlopeCanvas::ViewGroup(group), (view.viewGroups >> group) & 1u);
    canvas.setSameMaterialEdgesShown(view.sameMaterialEdgesShown);
    canvas.setOriginMarkerVisible(view.originMarkerVisible);
    canvas.setRegionsMode(view.regionsMode);
    const SlopeCanvas::AxesShown &axes = window.axesShown();
    canvas.setAxisVisible(axes.visible);
    canvas.setAxisFontSize(axes.fontSize);
    canvas.setAxisLabels(axes.xTitle, axes.yTitle);
    canvas.setAxisRange(axes.xAuto, axes.xMin, axes.xMax, axes.xStep, axes.yAuto, axes.yMin, axes.yMax, axes.yStep);
    const SlopeCanvas::BackgroundDrawing &background = window.backgroundDrawing();
    if (!background.image.isNull())
        canvas.setBackgroundImage(background.image, background.transform, background.opacity, background.visible);
    canvas.setResultsHidden(window.resultsAreHidden());
}

} // namespace

// The order of the members matters. The runs are built from the document, the services and the
// canvas, so they are declared last and destroyed first.
struct CaseCanvas::Parts {
    explicit Parts(const CaseCanvasChoices &choices) : services(choices) {}
    ProjectDocument document;
    PictureServices services;
    SlopeCanvas canvas;
    std::unique_ptr<AnalysisRuns> runs;
};

CaseCanvas::CaseCanvas(const ProjectDocument &document, const SlopeCanvas *window, const CaseCanvasChoices &choices)
    : parts_(std::make_unique<Parts>(choices)), window_(window), choices_(choices) {
    ProjectDocument &copy = parts_->document;
    copy.setProjectPath(document.projectPath());
    // A copy of the whole state: later changes in this document do not reach the window's.
    copy.edit() = document.state();
    copy.setCases(document.cases(), document.openCaseIndex());
    parts_->runs = std::make_unique<AnalysisRuns>(copy, parts_->services, &parts_->canvas, nullptr, nullptr);
    // Without a window the canvas gets a fixed size of 900 by 600, so zoomToExtent() has an area
    // to fit the section into.
    parts_->canvas.resize(window ? window->size() : QSize(900, 600));
    if (window)
        takeDisplaySettings(parts_->canvas, *window);
}

CaseCanvas::~CaseCanvas() {
    // The slice lines are asked of the runs while they are drawn: the question goes first.
    parts_->canvas.setSliceBoundaryProvider(nullptr);
}

// Const covers the pointer to the parts, not the parts themselves: the caller gets a document that
// can be changed, but it is the copy.
ProjectDocument &CaseCanvas::document() const {
    return parts_->document;
}

const AnalysisRuns &CaseCanvas::runs() const {
    return *parts_->runs;
}

SlopeCanvas &CaseCanvas::canvas() const {
    return parts_->canvas;
}

bool CaseCanvas::open(int index) {
    ProjectDocument &document = parts_->document;
    if (index < 0 || index >= int(document.cases().size()))
        return false;
    // The case that is already open needs no loading. For another one the current state is
    // captured first, because applying a case replaces it.
    if (index != document.openCaseIndex()) {
        try {
            document.captureCurrentCaseState();
            document.applyCaseState(index);
        } catch (const ProjectFormatError &) {
            return false;
        }
    }
    AnalysisRuns &runs = *parts_->runs;
    SlopeCanvas &canvas = parts_->canvas;
    const ProjectState &state = document.state();

    // The section from its records, as the window draws it.
    DisplayPreferences preferences = displayPreferencesOf(state.view);
    // The direction comes from the runs, which read the copy, so it is asked only after the case
    // has been applied.
    preferences.analysisFromRight = runs.isDirectionReversed();
    canvas.setScene(sceneOf(state, preferences));

    // The slip surface and the analysis inputs over it.
    const SlipSurfaceSettings &slip = state.analysis.slipSurface;
    // The two surface shapes exclude each other, so each branch first clears what the other one
    // may have left from the case drawn before.
    if (slip.shape == SlipSurfaceSettings::Polyline) {
        canvas.clearCircle();
        if (slip.points.size() >= 2) {
            SlopeCanvas::PointList points;
            for (const XYPoint &point : slip.points)
                points.emplace_back(point.x, point.y);
            canvas.setSlipPolyline(points, slip.axisX, slip.axisY);
        } else {
            canvas.setSlipAxis(slip.axisX, slip.axisY);
        }
        canvas.clearTensionCrack();
        runs.showPolylineCrackOnCanvas();
    } else {
        canvas.clearSlipPolyline();
        // A block search works with a circle's settings but still needs its moment axis shown; for
        // other searches the axis is removed.
        if (state.analysis.search.method == SearchSettings::BlockSearch)
            canvas.setSlipAxis(slip.axisX, slip.axisY);
        else
            canvas.clearSlipAxis();
        runs.showTrialCircleOnCanvas();
    }
    runs.refreshDirectionLine();
    runs.showSlipLimitsOnCanvas();
    if (state.axisOriginX && state.axisOriginY)
        canvas.setAxisPosition(*state.axisOriginX, *state.axisOriginY);
    runs.showSearchAreaOnCanvas();

    // The case's results.
    const AnalysisCase &entry = document.cases()[std::size_t(index)];
    if (entry.criticalFs)
        canvas.setCriticalFsLabel(*entry.criticalFs, entry.criticalFsMethod);
    else
        canvas.clearCriticalFsLabel();
    runs.updateContourOverlay();
    // The callbacks below stay on the canvas after open() returns, so they hold a pointer to the
    // runs in parts_ and no reference to a local.
    const AnalysisRuns *runsRead = &runs;
    canvas.setSliceBoundaryProvider([runsRead] { return reportedSliceBoundaries(*runsRead); });
    // Cleared before the test, so a case without a diagram does not keep the one drawn before it.
    canvas.clearSliceDiagram();
    if (choices_.sliceDiagramShown && entry.criticalFs) {
        try {
            const SliceDiagramLists lists = computeSliceDiagramLists(runs);
            if (!lists.boundaryX.empty())
                canvas.setSliceDiagram(lists.boundaryX, lists.normalForces, lists.shearForces);
        } catch (const std::exception &) {
            // A surface that cannot be solved has no diagram, as on screen.
        }
    }
    canvas.setUseSlipStyle(!choices_.tickedCasesShown);
    if (choices_.tickedCasesShown) {
        OverlaySection section;
        const bool hasPoints = !state.points.empty();
        // Evaluated only when an overlay asks for it. Without section points there is no geometry
        // to take ranges from, and the answer is empty.
        section.autoGridRanges = [runsRead,
                                  hasPoints]() -> std::optional<std::pair<OverlaySection::XY, OverlaySection::XY>> {
            if (!hasPoints)
                return std::nullopt;
            OverlaySection::XY xRange;
            OverlaySection::XY yRange;
            runsRead->autoGridRangesFromGeometry(xRange, yRange);
            return std::make_pair(xRange, yRange);
        };
        section.facing = runs.slopeFacing().facing;
        section.crackFace = [runsRead](bool reversed, double xc, double yc, double r, int slices,
                                       std::vector<OverlaySection::XY> line, bool crackOn, bool angleOn, double angle,
                                       const slope_stability::CrackWater &water) {
            return runsRead->circleCrackFace(reversed, xc, yc, r, slices, std::move(line), crackOn, angleOn, angle,
                                             water);
        };
        canvas.setCaseOverlays(caseOverlaysOf(document.cases(), index, section));
    } else {
        canvas.clearCaseOverlays();
    }
    // Comes after everything has been placed, so the extent is that of this case.
    canvas.zoomToExtent();
    return true;
}

} // namespace tarvelo
