#pragma once
// The analysis runs of the open case: the engine input built from the document, the analysis
// direction and mirroring, the slicing of the surface on screen, Calculate and the trial circle,
// the run command and the case run. The window owns one and wires it; results, case lists and
// the other views are reached through RunServices.
//
// Everything reads the document's records (the pages write them as they are edited); x values
// handed to the engine are mirrored when the analysis runs right to left, and mirrored back
// before anything is shown, stored or written.
#include "runs/EngineInput.h"
#include "runs/MethodNames.h"
#include "runs/SearchProgress.h"

#include "canvas/SlopeCanvas.h"
#include "engine/analysis_slices.h"
#include "engine/block_search.h"
#include "engine/core.h"
#include "engine/optimize.h"
#include "engine/search.h"

#include "widgets/StatusLine.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QPoint;

namespace tarvelo {

class ProjectDocument;
class RunServices;
class SearchThread;
struct ProjectState;

class AnalysisRuns : public QObject {
    Q_OBJECT

public:
    using XY = std::pair<double, double>;
    using MethodResults = std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>>;

    // statusLine and canvas may be null (tests of the pure parts); dialogParent parents the
    // message boxes.
    AnalysisRuns(ProjectDocument &document, RunServices &services, SlopeCanvas *canvas, StatusLine *statusLine,
                 QWidget *dialogParent, QObject *parent = nullptr);
    ~AnalysisRuns() override;

    ProjectDocument &document() const { return document_; }

    // ---- Engine input from the document (analysisruns_input.cpp) ----
    // The open case's engine inputs, mirrored when isDirectionReversed().
    GeometryInputs computeGeometryInputs() const;
    // The geometry of inputs with the project's unit weight of water and the live loads' edges as
    // forced slice boundaries. The one built last is handed out again while what it is built from
    // (sameGeometrySource, and the unit weight of water) holds the same values: a Calculate, the
    // details it records, the sliding mass the canvas shades and the result views then read one
    // geometry instead of building their own, which takes about 0.3 s on a surveyed section of
    // 20,000 points and five layers. Throws std::invalid_argument when no region takes part, and
    // whatever the geometry's constructor throws.
    std::shared_ptr<const slope_stability::RegionGeometry> buildGeometry(const GeometryInputs &inputs) const;

    // ---- Analysis direction and mirroring (analysisruns_direction.cpp) ----
    struct SlopeFacing {
        int facing = 0; // 0 flat, 1 faces right, 2 faces left, 3 both ways
        double fallRight = 0.0;
        double fallLeft = 0.0;
    };
    SlopeFacing slopeFacing() const;
    bool userDirectionReversed() const;
    bool ruleDecidesDirection() const;
    bool directionReversedFor(bool userReversed, bool ruleDecides) const;
    bool isDirectionReversed() const;
    bool directionIsAutomatic() const;
    bool setAgainstSlope() const;
    QString againstSlopeNote(bool specifiedCircle) const;
    void sayAgainstSlope(const QString &caseName, bool specifiedCircle);
    QString directionShort() const;
    QString directionLine() const;
    // Writes the Analysis page's note and the status bar's direction label (either may be null).
    void setDirectionLabels(QLabel *analysisDirectionNote, QLabel *analysisDirectionLabel);
    void refreshDirectionLine();
    // After the direction setting was changed in the document.
    void onAnalysisDirectionChanged();

    // ---- Slices of the surface shown (analysisruns_slices.cpp) ----
    struct CurrentSurface {
        std::vector<slope_stability::Slice> slices;
        double axisX = 0.0;
        double axisY = 0.0;
        bool isPolyline = false;
        std::vector<XY> polyline;
        double xc = 0.0;
        double yc = 0.0;
        double R = 0.0;
    };
    struct TensionZone {
        int count = 0;
        int total = 0;
        double depth = 0.0;
    };
    struct SliceDiagramSolve {
        slope_stability::MethodResult result;
        std::function<double(double)> interslice;
        QString method;
    };
    struct CriticalPick {
        std::optional<double> fs;
        QString method; // "M-P", "Spencer", "Bishop", or empty
    };
    slope_stability::AnalysisSliceOptions currentSliceOptions(const std::vector<XY> &crackLine, int sliceCount) const;
    std::vector<slope_stability::Slice>
    generateSlicesWithExtras(const slope_stability::GeometryEngine &engine,
                             const std::vector<slope_stability::Reinforcement> &reinforcements,
                             const std::vector<XY> &crackLine, double xc, double yc, double R, int sliceCount) const;
    slope_stability::AnalysisSlices generatePolylineSlices(const slope_stability::GeometryEngine &engine,
                                                           const GeometryInputs &inputs, int sliceCount) const;
    CurrentSurface currentSurfaceSlices(const slope_stability::GeometryEngine &engine,
                                        const GeometryInputs &inputs) const;
    static double surfaceBaseY(const CurrentSurface &surface, double x);
    std::optional<SlopeCanvas::CrackFace> circleCrackFace(bool reversed, double xc, double yc, double R, int sliceCount,
                                                          std::vector<XY> crackLine, bool crackOn, bool angleOn,
                                                          double angle, const slope_stability::CrackWater &water) const;
    TensionZone detectTensionZone(const std::vector<slope_stability::Slice> &slices, double F,
                                  const slope_stability::GeometryEngine &engine, double xc, double yc, double R) const;
    CriticalPick pickCriticalFs(const MethodResults &results) const;
    SliceDiagramSolve solveForSliceDiagram(const std::vector<slope_stability::Slice> &slices,
                                           const slope_stability::AnalyzeOptions &options) const;
    // How many crest slices the crack-angle rule removed in the last slicing made here.
    int crestSlicesRemoved() const { return crestSlicesRemoved_; }

    // The method options of every single-surface calculation and circular search: the seismic
    // coefficients, Janbu corrected with b1 0.50, the far-side shear solved exactly and the
    // project's lambda tolerance.
    slope_stability::AnalyzeOptions methodOptions() const;

    // ---- Single-surface calculation and the trial circle (analysisruns_calculate.cpp) ----
    void onCalculateClicked();
    CriticalPick calculatePolylineSurface(const GeometryInputs &inputs, const slope_stability::GeometryEngine &engine,
                                          bool append);
    void setTrialCircleForCurrentSection();
    void showTrialCircleOnCanvas();
    // Circle exploring (analysisruns_explore.cpp)
    void onCircleExploreDragged(double xc, double yc, double R);
    void onCircleExploreFinished(double xc, double yc, double R);
    void onCircleExploreMenuRequested(const QPoint &globalPos);
    // Ends exploring: explore mode off, the explore engine dropped, the saved critical circle
    // forgotten (a new run, a case switch).
    void endExploring();
    struct SavedCircle {
        double xc = 0.0;
        double yc = 0.0;
        double R = 0.0;
        std::optional<double> fs;
        QString method;
    };
    const std::optional<SavedCircle> &savedCriticalCircle() const { return savedCriticalCircle_; }

    // ---- Run command and case run (analysisruns_command.cpp, analysisruns_caserun.cpp) ----
    // Refused (nothing happens) while a run is in progress.
    void onSearchClicked();
    // True from the start of the Run command to its end; runStarted and runEnded mark both.
    bool runInProgress() const { return runInProgress_; }
    // closing is called with the number of cases that succeeded once the batch is over and before the window is
    // shown and painted again: the batch's closing line is then the status line laid out and painted, not the
    // last case's log it replaces.
    void runCaseBatch(const std::vector<int> &cases, int restoreIndex,
                      const std::function<void(int succeeded)> &closing);
    std::optional<double> runSearchForActiveCaseBody(const QString &caseName, bool append);
    bool batchRunning() const { return batchRunning_; }
    const std::string &runStartPrint() const { return runStartPrint_; }
    // The progress dialog of a run command (built further by the searches); null outside one.
    QProgressDialog *searchProgressDialog() const { return searchProgressDialog_; }
    void beginSearchProgress();
    // Closes the dialog; true when its Cancel was pressed.
    bool endSearchProgress();
    // The window is asked to close while a run is in progress: asks whether to cancel the run, and
    // cancels it when the user agrees; where the run cannot be cancelled, says why the window stays
    // open. True when the run was cancelled for the close (the window closes once it has ended).
    bool cancelRunForClose();

    // ---- Polyline slip surface and moment axis (analysisruns_polyline.cpp) ----
    // The automatic moment axis of the polyline on screen, in window x; none when the rule does
    // not apply or the polyline cannot be sliced. (The page's own rules live on SlipSurfacePage.)
    std::optional<XY> autoMomentAxis() const;

    // ---- Helpers' own members (one block per concern; keep to your block) ----
    // [input]
    // [direction]
    // [slices]
    // [calculate]
    // "Pore water does NOT act on: ..." naming the materials in use whose pore water is off;
    // empty when there are none.
    QString poreWaterOffMessage() const;
    // [command]
    // One line per listed case whose water table is chosen but has fewer than two points.
    QStringList casesWithUnusableWaterTable(const std::vector<int> &cases) const;
    // [polyline]
    // The crack marker of the polyline on screen: the crack its slicing places, or the face the
    // crack-angle rule leaves where it cuts the crest slices off; cleared when there is neither.
    void showPolylineCrackOnCanvas();
    // [progress]
    // Hides the run's progress dialog and stops its timed showing (a box is about to open) without
    // closing it. A batch paints its window again from then on.
    void hideSearchProgress();
    // Milliseconds since the run's progress dialog was made, as its timed showing reads them; tests
    // give their own clock (an empty one puts back the run's stopwatch).
    void setRunClock(std::function<qint64()> elapsedMs) { runClockOverride_ = std::move(elapsedMs); }
    // Runs job on a thread of its own and waits for it, keeping the window alive and the progress
    // dialog up to date; Cancel asks the job to stop. Returns the job's report or rethrows, here,
    // what escaped the job (slope_stability::SearchCancelled after Cancel). acceptedCount (may be
    // empty) tells, on the search thread, how many circles were accepted so far: until one was,
    // the dialog waits longer before it shows.
    slope_stability::CriticalSurfaceReport runSearchOffThread(const SearchJob &job,
                                                              const std::function<int()> &acceptedCount);
    // The grid passes of the search about to run, both searches together (0: no grid passes), and
    // the N of its first pass's N-lowest rule (0: the plain rule); the grid run sets both before its
    // search and back to 0 after it.
    int searchPassCount() const { return searchPassCount_; }
    void setSearchPassCount(int count) { searchPassCount_ = count; }
    int searchLowestCount() const { return searchLowestCount_; }
    void setSearchLowestCount(int count) { searchLowestCount_ = count; }
    // Milliseconds since the batch began, as the dialog's show rule reads them; tests give their
    // own clock (an empty one puts back the batch's stopwatch).
    void setBatchClock(std::function<qint64()> elapsedMs) { batchClockOverride_ = std::move(elapsedMs); }
    // Milliseconds since the block search last handled events, read at every progress report and every cancel
    // query of the search; tests give their own clock (an empty one puts back the search's stopwatch).
    void setBlockEventsClock(std::function<qint64()> elapsedMs) { blockEventsClockOverride_ = std::move(elapsedMs); }
    // [gridpasses]
    // Grid-search settings, in window x (mirrorGridParamsIfReversed turns a pass to the engine's).
    // The automatic box of centres worked out from the section's points, its wider margin on the
    // crest side (mirrored with the analysis direction); top, when given, receives the section's
    // highest y (20 without points).
    void autoGridRangesFromGeometry(XY &xcRange, XY &ycRange, double *top = nullptr) const;
    // One pass from the search settings, before the centre counts and the SLOPE/W grid are applied:
    // the box (automatic, typed or the search polygon's bounding box), the tangent range, the radius
    // lines, the slip limits (window x) and the mass filter.
    slope_stability::GridSearchParams computeDefaultGridParams() const;
    // The pass as searched with across x up centres: the SLOPE/W grid when it is ticked, otherwise,
    // when extend, the automatic box lengthened downwards to the top of the section.
    slope_stability::GridSearchParams effectiveGridParamsSized(bool extend, int across, int up) const;
    // The same with the centre counts of the grid increments.
    slope_stability::GridSearchParams effectiveGridParams(bool extend) const;
    slope_stability::GridSearchParams computeEffectiveGridParams() const;
    // Adds rows below an automatic box at its own spacing until its lowest row is at or just below
    // the top of the section.
    void extendAutoGridDown(slope_stability::GridSearchParams &params) const;
    // The pass searches the automatic box: no SLOPE/W grid, Auto ticked, no polygon, a section.
    bool autoGridBoxInUse(const slope_stability::GridSearchParams &params) const;
    // The passes of the grid on the search page: the extended automatic box and the box as it is,
    // or the one box typed, the polygon or the SLOPE/W grid.
    std::vector<slope_stability::GridSearchParams> gridSearchPasses() const;
    // The passes of the second search, on the master grid's centre counts.
    std::vector<slope_stability::GridSearchParams> masterGridPasses() const;
    // Where the engine's extra-centre walk may go around an automatic box: twice the box's size,
    // clipped to the section except upwards. False when no walk ranges apply.
    bool autoWalkBounds(const slope_stability::GridSearchParams &params, XY &xWalk, XY &yWalk) const;
    // The heights of the section's points (and of a crack line in use) inside the tangent range
    // that no tangent level lies close to, ascending.
    std::vector<double> interfaceTangentLevels(const slope_stability::GridSearchParams &params) const;
    // Line C6 of the run log: the grid passes of the open case and of its second search.
    QString gridSearchSettingsLine() const;
    // The trial-circle hook of a circular search: the crack with its water, the crack-angle rule and
    // the reinforcement put on every trial, from copies of inputs (engine x). geometry must outlive
    // the search. Empty when there is nothing to add.
    slope_stability::SliceHook makeSearchSliceHook(const GeometryInputs &inputs,
                                                   const slope_stability::GeometryEngine *geometry,
                                                   int sliceCount) const;
    // The settings in engine x when isDirectionReversed(), else unchanged copies.
    slope_stability::GridSearchParams mirrorGridParamsIfReversed(const slope_stability::GridSearchParams &params) const;
    slope_stability::EntryExitSearchParams
    mirrorEntryExitParamsIfReversed(const slope_stability::EntryExitSearchParams &params) const;
    double mirrorXIfReversed(double x) const;
    // [notes]
    // Notes on where a surface lies, as run-log lines; empty when there is nothing to say. The
    // engine's x is written in the window's frame. None of them throws.
    // The critical circle sits on a bound of the grid pass (both in the same frame).
    QString searchBoundsMessage(const slope_stability::TrialResult &trial,
                                const slope_stability::GridSearchParams &pass) const;
    // The surface (the circle when given with a radius, else the polyline; engine frame) reaches an
    // end of the model below the ground.
    QString modelEndNote(const slope_stability::GeometryEngine &geometry, const slope_stability::TrialResult *circle,
                         const std::vector<XY> *polyline) const;
    // The circle (engine frame) only touches the ground inside its mass; critical: a searched circle.
    QString groundTouchLine(const slope_stability::GeometryEngine &geometry, double xc, double yc, double R,
                            bool critical) const;
    // The trial circle crosses the ground more than twice, and where it touches the ground.
    QString specifiedCircleMassLine(const slope_stability::GeometryEngine &geometry) const;
    // One line per fixed anchor of inputs whose pull leans along the sliding on the surface of the
    // slices (shape and slices in the engine frame), numbered as the reinforcement table numbers it.
    QString anchorsAlongSlidingNote(const std::vector<slope_stability::Slice> &slices, const GeometryInputs &inputs,
                                    const slope_stability::SlipShape &shape,
                                    const slope_stability::GeometryEngine &geometry) const;
    // Fellenius' F.S. where the tension-zone note may set it against Bishop's; none elsewhere. The
    // Ordinary method here takes the effective weight (W cos a - u l cos^2 a), which is a lower
    // bound to Bishop only where no pore water acts on the bases.
    static std::optional<double> felleniusForComparison(const std::vector<slope_stability::Slice> &slices,
                                                        std::optional<double> felleniusFs);
    // The slices of a circle in tension near the crest, counted at Bishop's F.S.
    QString tensionZoneMessage(const TensionZone &zone, double bishopFs, std::optional<double> felleniusFs) const;
    // [entryexit]
    // ---- Entry-exit settings and slip-surface limits (analysisruns_entryexit.cpp) ----
    // Range numbers in the order left from (x, y), left to (x, y), right from (x, y), right to
    // (x, y), window coordinates; the left range is where circles enter, the right where they leave.
    using EntryExitRanges = std::array<double, 8>;
    // The ranges worked out from the section: the outer 35% of its width at either end, each y
    // on the ground (0 when the section cannot be built or has no ground there).
    EntryExitRanges defaultEntryExitRanges() const;
    // The ranges a search takes: the user's once set, else the section's.
    EntryExitRanges entryExitRanges() const;
    // The entry-exit search's settings in window coordinates (the run mirrors them). The slip
    // limits are not among them: they bound the grid search only.
    slope_stability::EntryExitSearchParams computeDefaultEntryExitParams() const;
    // The left and right ranges as the search walks them, in window coordinates: along the ground
    // of the built section between each range's ends (the straight lines where it cannot be built).
    std::array<slope_stability::RangeOnGround, 2> entryExitRangesOnGround() const;
    // The section's slip-limit marks from the open case's filters: shown while the limits are on,
    // in order and acting on the search chosen.
    void showSlipLimitsOnCanvas();
    // The grid search's area on the section (analysisruns_searcharea.cpp): the box of centres or
    // the search polygon (or the SLOPE/W grid and its radius area) with the depth range, as
    // searched, while the method is the grid search and the area is to be shown; the block grids
    // while it is the block search; the entry and exit ranges while it is the entry-exit search.
    void showSearchAreaOnCanvas();
    // Left and right block grids placed over the section (window x): a square under the crest
    // and one beyond the toe, half the slope's height across, with the increments and angles of
    // the case's grids; none without a section that can be built.
    std::optional<std::pair<slope_stability::BlockGrid, slope_stability::BlockGrid>> sectionBlockGrids() const;
    // A slip-limit mark dragged on the section: the limits take the marks' places (the page shows
    // them without running its own handlers), the section is redrawn and one undo step recorded.
    void onCanvasSlipLimitsDragged(double left, double right);

    // ---- F.S. contour overlay (analysisruns_contour.cpp) ----
    // Hands the open case's centre-grid F.S. values to the canvas as contours and labels, as the
    // Results page's choices ask.
    void updateContourOverlay();
    void onShowContourOverlayToggled(bool shown);
    // Enables the window's contour action (set with setContourAction) when there is a contour.
    void refreshContourAction();
    void setContourAction(QAction *action);
    static QString contourMeaningText();

    // [searchrun]
    // The tally of the last circular search's trial circles (the grid on the page, or the
    // entry-exit search); zeroed when the next one begins.
    const slope_stability::TrialTally &searchTally() const { return searchTally_; }
    // What a circular search hands to its finish.
    struct CircularSearchOutcome {
        slope_stability::CriticalSurfaceReport report;
        std::vector<slope_stability::CentreGridFs> centreGrids; // the contour values; none after entry-exit
        slope_stability::SlipSurfaceLimits limits;              // engine frame
        // Present (NaN when it found nothing) when the second search's answer is the one reported.
        std::optional<double> fieldsFs;
        int secondAcross = 0;
        int secondUp = 0;
        int secondRadii = 0;
    };
    // The grid or entry-exit search of the open case on the search thread, then its finish; the
    // critical F.S., none when the search failed or was cancelled.
    std::optional<double> runCircularSearchRoad(const QString &caseName, bool append);
    // The critical circle into the circle fields, the table, the case and the status line.
    // geometry is the one the search ran on.
    std::optional<double> finishCircularSearch(const QString &caseName, bool append, CircularSearchOutcome &outcome,
                                               const slope_stability::GeometryEngine &geometry);
    // [optimize]
    // One optimisation from one starting polyline, its outcome as a value. A case changes only
    // through applyOptimized.
    struct OptimizeAttempt {
        // The optimised polyline is used: it has at least two points and a strictly lower F.S.
        bool accepted = false;
        // The optimiser solved the starting surface and ran.
        bool ran = false;
        // Present when the optimiser solved the starting surface.
        std::optional<slope_stability::OptimizeResult> engineResult;
        // Why the attempt did not run or found nothing (begins with a line feed); empty when accepted.
        QString note;
        QString startDescription; // "%1 m2, %2 m deep" of the starting polyline
        QString finalDescription; // the same of the optimised polyline, only when accepted
        int segments = 0;
    };
    // Walks the starting polyline (engine frame) about the axis (ax, ay) within limits, with the
    // optimisation segments of the search settings; progressLabel heads the progress dialog's text
    // while it runs. Never throws: a failure is the attempt's note.
    OptimizeAttempt optimizeAttempt(const slope_stability::GeometryEngine &geometry, const GeometryInputs &inputs,
                                    const std::vector<XY> &start, double ax, double ay,
                                    const slope_stability::SlipSurfaceLimits &limits, const QString &progressLabel);
    // The run-log line of an attempt: what it found, or its note when the optimiser did not run.
    QString optimizeLine(const OptimizeAttempt &attempt, const QString &label) const;
    // Makes an accepted attempt's polyline, with the axis (ax, ay) (engine frame), the open case's
    // polyline slip surface and redraws; text (and the CHECK THIS SURFACE warning when it applies)
    // is appended to out when given. The optimised F.S., or none when nothing was applied.
    std::optional<double> applyOptimized(const OptimizeAttempt &attempt, double ax, double ay, const QString &text,
                                         QString *out);
    // When the search settings ask for optimisation: optimises start (engine frame) and applies the
    // result, appending its line, or the reason nothing was applied, to out (may be null). label
    // names the start in that line; empty: "the search's surface at N vertices". The optimised F.S.
    // when a surface was applied, else none (always none when optimisation is off).
    std::optional<double> optimizeSurfaceIfAsked(const slope_stability::GeometryEngine &geometry,
                                                 const GeometryInputs &inputs, const std::vector<XY> &start, double ax,
                                                 double ay, const slope_stability::SlipSurfaceLimits &limits,
                                                 QString *out, const QString &label);
    // The critical circle's optimisation from two starts.
    struct CircleOptimization {
        // An optimised polyline became the case's surface, was calculated and the status line
        // holds the polyline's lines, runText and the line on the circle it started from.
        bool applied = false;
        // The polyline calculation's F.S. when applied.
        std::optional<double> fs;
        // The optimisation's lines; when nothing was applied, the reason, for the end of the log.
        QString runText;
    };
    // After a circular search, when the search settings ask for optimisation (otherwise nothing is
    // done): the circle now in the trial-circle record is walked from two starts, the polyline
    // enclosing its arc and the polyline through its own points, and the lower result applied and
    // calculated (the results rows appended when append). geometry is that of the search's inputs
    // (engine frame); limits are the search's slip limits; circlePick is the pick of the circle's
    // method results; screeningFs its Bishop screening F.S. An exception of the calculation passes
    // to the caller.
    CircleOptimization optimizeCriticalCircle(const slope_stability::GeometryEngine &geometry,
                                              const GeometryInputs &inputs,
                                              const slope_stability::SlipSurfaceLimits &limits,
                                              const CriticalPick &circlePick, double screeningFs, bool append);

    // [block]
    // The block grids and the moment axis of the open case, as the engine takes them in the
    // window's frame; the run completes and mirrors them.
    slope_stability::BlockSearchParams currentBlockSearchParams() const;
    // The block search of the open case: the critical surface becomes its polyline slip surface
    // and is calculated as one (append is passed to that calculation). The F.S. of that
    // calculation; none when no admissible surface was found or the run failed (label heads the
    // message). Cancel in the progress dialog stops the search and keeps the best surface judged.
    std::optional<double> runBlockSearch(const QString &label, bool append);
    // The warning of a Thorough search that refused more than a tenth of the surfaces it judged;
    // empty when it does not apply.
    static QString blockThoroughWarning(const slope_stability::BlockSearchResult &result);
    // Sets or clears the results' block-search warning; when set it is also the open case's and
    // is written beside the Morgenstern-Price rows of the results table that this run wrote.
    void noteBlockSearchWarnings(const slope_stability::BlockSearchResult &result);
    // The block-search warning of the case run that ended last; empty after any other road. The
    // case keeps it with its warnings and log (the results view's copy may be another case's in
    // a run of several cases).
    const QString &blockWarningOfRun() const { return runBlockWarning_; }

Q_SIGNALS:
    // The Run command began or ended (however it ended). The window keeps the case list, its
    // modeless windows and its closing out of the way in between.
    void runStarted();
    void runEnded();

private:
    ProjectDocument &document_;
    RunServices &services_;
    QPointer<SlopeCanvas> canvas_;
    QPointer<StatusLine> statusLine_;
    QPointer<QWidget> dialogParent_;

    // [direction]
    mutable SlopeFacing facingCache_;
    // What the cached facing was last found for, as the records hold it: the window asks for the facing several
    // times an edit, and reading it afresh takes about 20 ms on a surveyed section of 60,000 corners.
    struct FacingRecords {
        std::vector<slope_stability::RegionPoint> points;
        std::vector<std::vector<int>> regionPointIds;
        std::vector<bool> regionKept;
    };
    mutable std::optional<FacingRecords> facingRecords_;
    bool facingRecordsUnchanged() const;
    QPointer<QLabel> directionNoteLabel_;
    QPointer<QLabel> directionStatusLabel_;
    // [input]
    // The geometry buildGeometry handed out last, with what it was built from; the search thread may ask too.
    struct KeptGeometry {
        GeometryInputs inputs;
        double gammaW = 0.0;
        std::shared_ptr<const slope_stability::RegionGeometry> geometry;
    };
    mutable std::mutex keptGeometryMutex_;
    mutable std::optional<KeptGeometry> keptGeometry_;
    // [slices]
    mutable int crestSlicesRemoved_ = 0;
    // [calculate]
    std::shared_ptr<const slope_stability::RegionGeometry> exploreEngine_;
    GeometryInputs exploreInputs_;
    std::optional<SavedCircle> savedCriticalCircle_;
    // The name of the open case, empty when there is none.
    QString openCaseName() const;
    // The circle fields as a user edit would leave them: the pages show them again, and, unless
    // quietly, the section is redrawn as for any edit.
    void writeTrialCircle(double xc, double yc, double R, bool quietly);
    // The open case's critical F.S. and method become the pick's, its contour values go, and the
    // result is stamped.
    void storeOpenCasePick(const CriticalPick &pick);
    void showCalculateFailure(const QString &message);
    void setStatus(const QString &styleSheet, const QString &text);
    void startExploring();
    void backToCriticalCircle();
    // [command]
    std::string runStartPrint_;
    // The case run's road, chosen by the search method and slip-surface shape, under the run's print.
    std::optional<double> runCaseRoad(const QString &caseName, bool append);
    // Before a search that may end on a polyline, where the slope's facing decides the direction
    // against the setting: the setting takes the direction the search runs in. True when changed.
    bool settleDirectionForPolyline();
    bool batchRunning_ = false;
    // The window a batch leaves unpainted behind its dialog, while it does.
    QPointer<QWidget> unpaintedFrame_;
    // Ends that: the window is painted, with whatever was asked for meanwhile.
    void paintBatchFrameAgain();
    // The run's dialog shows label and percent, when there is a dialog.
    void showRunProgress(const QString &label, int percent);
    bool runInProgress_ = false;
    QPointer<QProgressDialog> searchProgressDialog_;
    bool searchCancelled_ = false;
    // The ticked cases in list order, or the open case alone when none is ticked.
    std::vector<int> runList() const;
    // Why the run list cannot be analysed (no section, a case without soil, a material value not
    // filled in); empty when it can.
    QString runProblem() const;
    // The roads of the case run computed here, and what a road that cannot run yet says.
    std::optional<double> runSpecifiedCircleRoad(const QString &caseName, bool append);
    std::optional<double> runPolylineRoad(const QString &caseName, bool append);
    std::optional<double> searchMethodNotReady(const QString &caseName, int method);
    void reportCaseRunFailure(const QString &caseName, const std::exception &error);
    // The circular search (grid and entry-exit) and the block search: each run's file sets its
    // road (case name, append; the critical F.S.); while unset the road says it cannot run yet.
    std::function<std::optional<double>(const QString &, bool)> circularSearchRoad_;
    std::function<std::optional<double>(const QString &, bool)> blockSearchRoad_;
    // [polyline]
    // [progress]
    // The clock a single run's dialog reads to show itself (Qt's own timing reads the wall clock).
    QElapsedTimer runClock_;
    // Where searches run, made at the first one.
    std::unique_ptr<SearchThread> searchThread_;
    std::function<qint64()> runClockOverride_;
    qint64 runElapsedMs() const;
    // Back to not shown and not cancelled, with its timed showing stopped.
    void resetSearchProgress();
    int searchPassCount_ = 0;
    int searchLowestCount_ = 0;
    // A batch has one dialog: its show rule counts from the batch's start, and the label names the
    // case being run.
    QElapsedTimer batchClock_;
    std::function<qint64()> batchClockOverride_;
    int batchCaseNumber_ = 0; // 1-based; 0 outside a batch
    int batchCaseCount_ = 0;
    QString batchCaseName_;
    bool batchProgressSeen_ = false; // an earlier case accepted a circle, verified or gave an F.S.
    qint64 batchElapsedMs() const;
    // "Case k of n: name" and a line break, or empty outside a batch.
    QString batchCaseLine() const;
    // At the start of a case of a batch: shows the dialog once the show rule says so, or names the
    // case on it when it is up, and handles pending events. False when Cancel has been pressed.
    bool batchCaseStarts();
    // [gridpasses]
    // [entryexit]
    QPointer<QAction> contourAction_;
    // [searchrun]
    slope_stability::TrialTally searchTally_;
    void reportCircularSearchFailure(const QString &caseName, bool gridSearch, const std::exception &error);
    // [block]
    // The progress of the block search on the run's dialog; false when its Cancel was pressed.
    bool blockSearchProgress(int done, int total, const QString &phaseLabel, int &lastPercent);
    // The block search's cancel query, asked thousands of times a second in every phase (forming the candidates
    // too, where no progress is reported): it handles events once 100 ms have passed since they last were, and
    // is true once the dialog's Cancel was pressed.
    bool blockSearchCancelled();
    // Whether the block search is due to handle events (100 ms since it last did); restarts the stopwatch if so.
    bool blockEventsDue();
    // The first results-table row of the block search being run (rows above it are other cases').
    int blockRowsFrom_ = 0;
    QElapsedTimer blockEventsClock_;
    std::function<qint64()> blockEventsClockOverride_;
    QString runBlockWarning_;
    // [optimize]
    // Called once a search or a walk has put its best so far on the case: a Cancel pressed by then
    // stopped it and is answered by keeping that result, so a single run must not read it as
    // "nothing changed" and put the old results back. In a run of several cases the Cancel still
    // stops the cases after this one. True when Cancel had been pressed.
    bool keepResultDespiteCancel();
    // Events for a run on the window thread: the dialog's Cancel is seen only when they are
    // handled; until the dialog is up (and with it its modality) user input waits, so that a click
    // cannot edit, switch or close the case being run.
    void processRunEvents();
};

} // namespace tarvelo
