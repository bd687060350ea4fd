#pragma once
// The run log: the English lines a run leaves on the status line, which the case keeps and the
// compact log, the status summary and the case card read back. Every line's wording lives here,
// beside the patterns that read it, so that writers and readers agree. Numbers are written in
// the C locale; F.S. values with the decimals preference. The lines are not translated.
//
// Composition: a writer returns an empty string for "no line". Texts marked "LF first" carry
// their own leading line feed and are appended unchanged; the others are appended after a line
// feed (appendLogLine does both). Readers split on line feeds, trim and skip empty lines.
#include "engine/block_search.h"
#include "engine/core.h"
#include "engine/search.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <array>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

using MethodResultList = std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>>;

// A number in fixed notation with the given decimals, C locale; a value that rounds to zero is
// written without a sign (a mirrored 0 is not "-0.00").
QString fixedNumber(double value, int decimals);
// An F.S. with the decimals preference.
QString fsText(double fs);
// Appends text to log: nothing when it is empty, unchanged when it begins with a line feed,
// otherwise after a line feed (none when log is still empty).
void appendLogLine(QString &log, const QString &text);

// ---- A circular search (grid, grid from a GeoStudio file, entry-exit) ----
// The first lines of a circular search: the search label (the method selector's text), the screening F.S., the circle
// (when its radius is above 0) and the sliding mass (when above 0), joined by line feeds.
QString criticalSurfaceStatusLines(const slope_stability::TrialResult &trial, const QString &searchLabel, double fs);
// The tally: "Circles formed %1: accepted %2, refused %3 (...)."; empty when no circle was tried.
QString searchTallyLine(const slope_stability::TrialTally &tally);
// The choice sentence: how the critical circle was chosen; empty for the plain rule with nothing passed over.
QString gleChoiceLine(const slope_stability::TrialResult &trial);
// The choice line with the search's label ("Entry-Exit", "SLOPE/W's grid from the file"): when a label is
// given, a GLE method answered and the plain rule chose the circle, the choice names the label
// (the labelled phrase alone, with a full stop, when choice is empty). Otherwise choice unchanged.
QString labelledChoiceLine(const QString &choice, const QString &searchLabel,
                           const slope_stability::TrialResult &trial);
// The second-search note appended to the choice line (begins with a blank); fieldsFs not finite when the grid
// on the fields found nothing.
QString masterSearchLowerNote(double fieldsFs, int centresAcross, int centresUp, int radiusLines);
// One grid pass as the settings line writes it.
QString searchPassText(const slope_stability::GridSearchParams &pass);
// The settings line, "Search settings: Grid ..."; empty without passes. The slip limits, mass filter, polygon
// and N-lowest rule are those of the first pass.
QString searchSettingsLine(const std::vector<slope_stability::GridSearchParams> &passes,
                           const std::vector<slope_stability::GridSearchParams> &secondPasses, bool tangentRangeAuto);
// The settings line when the search polygon is ticked with fewer than three points: " Polygon off." replaced by
// the remark that the rectangle is searched.
QString withUnusedPolygon(const QString &settingsLine, int polygonPoints);
// Circles lying wholly above the tension-crack line; empty for a count below 1.
QString aboveCrackLineNote(int count);
// "On this circle: ..." with Spencer's and Morgenstern-Price's answers; empty without any.
QString gleAnswersLine(const MethodResultList &results);
// The slices the critical circle was cut into for display.
QString cutIntoSlicesLine(int slices, int target);
// The shallow-surface warning: empty unless 0 < deepestSlice < 0.5 m; the cohesionless wording when the display slices
// whose cohesion is zero make up at least half of their base length.
QString shallowSurfaceLine(double deepestSlice, const std::vector<slope_stability::Slice> &displaySlices);
// (LF first) the critical centre lies outside the automatic grid box.
QString searchExtendedLine(double xc, double yc);
// The search bounds the critical circle rests on ("grid Xc min", ..., "max depth"); empty
// for none.
QString searchBoundsLine(const QStringList &bounds);
// (LF first) the end angles against 45 +/- phi'/2 of the first and last slices' friction
// angles (degrees); the reliability sentence when sentenceOn and an angle is above its limit.
QString endAnglesLine(double crestAngle, double crestPhiDeg, double exitAngle, double exitPhiDeg, bool sentenceOn);
// (LF first) the end angles of a circle without display slices.
QString exitCrestAnglesLine(double exitAngle, double crestAngle);

// ---- A search that found no surface (status line only) ----
// The first line of a search that accepted no circle.
QString directionHintLine();
// The advice for a grid search or for the other searches.
QString noTrialCircleAdvice(bool gridSearch);
// Why no circle was accepted; empty when no circle was tried or some circle was accepted.
QString noSurfaceAcceptedLine(const slope_stability::TrialTally &tally);
// The search's error: "Search error: %1".
QString searchErrorLine(const QString &error);
// (LF first) Optimisation switched on, with nothing to start from.
QString optimizationNoStartLine();
// The whole status text of a failed search: the direction hint, the advice, the reason and the
// tally before the error when no circle was accepted, else the error alone; then the
// optimisation's line when it is switched on.
QString searchFailureText(bool gridSearch, const slope_stability::TrialTally &tally, const QString &error,
                          bool optimizeOn);

// A search that may end on a polyline set the direction setting to the way the slope faces.
QString directionSettledLine(bool reversed);
// The sentence of a failure that ended a run: an engine refusal's own sentence; for anything else (a fault in the
// program, which the engine lets through), a line that says it is one, with its text.
QString runFailureText(const std::exception &error);

// ---- A specified circle and the Calculate operation ----
// "%1: the specified circle at (%2, %3) R %4, %5 slices (target %6)."
QString specifiedCircleLine(const QString &caseName, double xc, double yc, double R, int slices, int target);
// (two lines): a circle crossing the ground more than twice; from and to in window x.
QString groundCrossingsLine(int crossings, double from, double to);
// "Tension crack angle %1 deg: %2 crest slice(s) removed, %3 remain."
QString crackAngleLine(double angle, int removed, int remaining);

// ---- A polyline slip surface ----
// The surface, its axis, its F.S. (none: neither GLE method converged), the crack x and the
// slices the crack-angle rule removed, each when given.
QString polylineSurfaceLine(int slices, double axisX, double axisY, std::optional<double> fs, const QString &method,
                            std::optional<double> crackX, std::optional<int> angleRemoved);
// (LF first): slices in tension on a polyline surface.
QString polylineTensionLine(int count, int total, const QString &gleMethod, double mostNegative);

// ---- Notes and warnings shared by several runs ----
// "The %1 touches the ground at (%2, %3); ..." (critical: a searched circle).
QString groundTouchLine(bool critical, double x, double y);
// Materials on which pore water does not act (empty list: no line).
QString poreWaterOffLine(const QStringList &materials);
// The surface reaches an end of the model below the ground.
QString modelEndLine(bool leftEnd, double x, double depth);
// An entry-exit search whose points follow the ground between a range's ends where the straight line between them
// lies off it: the farthest that line lies off the ground under the left and the right range (m). A range whose line
// lies less than 0.005 m off (0.00 as written) is not named; empty when neither is.
QString entryExitGroundLine(double leftDeparture, double rightDeparture);
// One line per fixed anchor (numbered as the reinforcement table numbers it, from 1) whose pull leans
// along the sliding on the surface; empty for none.
QString anchorsAlongSlidingLines(const QList<int> &anchorNumbers);
// A tension zone near the crest; middleSentence says how Bishop and Fellenius compare.
QString tensionZoneLine(int count, int total, double depth, const QString &middleSentence);

// ---- A block search ----
// "wedge angles %1 (left) and %2 (right) degrees", or the left angle alone when the right one
// is NaN (the base comes out of the ground), or the right one alone when the left one is.
QString blockWedgeAngles(double leftAngle, double rightAngle);
QString blockWedgeAngles(const slope_stability::BlockSearchResult &result);
// The same of a result the engine found on the section mirrored when reversed: the angles of the
// section as drawn.
QString blockWedgeAnglesAsDrawn(const slope_stability::BlockSearchResult &result, bool reversed);
// The judge refusals of a block search: codes 0 to 7 by GLE refusal, then any other refusal.
using BlockRefusalCounts = std::array<int, 9>;
// (two lines): what was judged and what was refused.
QString blockSearchStatusLines(bool cancelled, int judged, int admissible, bool bestWindowOnly,
                               const BlockRefusalCounts &refusals);
// The same of an engine result: judged, admissible, judged_in_order, refused_by and, as the ninth
// count, the judged surfaces refused without a GLE code (unsolved and m-alpha refusals).
QString blockSearchStatusLines(const slope_stability::BlockSearchResult &result);
// (LF first) What the block search formed, on how many threads, with which wedge angles.
QString blockSearchCountsLine(int combinations, int admissible, int threads, const QString &wedgeAngles);
// (LF first): the search's score and the re-solved F.S. disagree by more than 1e-6 (relative
// above a score of 1); empty when they agree.
QString blockRescoreWarningLine(double searchFs, double resolvedFs);
// The block search's choice sentence, kept on the case (not a line of the log).
QString blockChoiceLine(int combinations, int admissible, int judged, const QString &wedgeAngles, bool ownAxis,
                        bool cancelled, bool optimised);

// ---- Surface optimisation ----
// "%1 m2, %2 m deep" of a sliced surface, or "mass not measured".
QString surfaceDescription(double slidingMass, double deepestSlice);
QString massNotMeasured();
// One optimisation attempt; an empty finalDescription reads "no lower surface".
QString optimizeAttemptLine(const QString &label, double startFs, const QString &startDescription, double finalFs,
                            const QString &finalDescription, double percentLower, int passes, qint64 surfacesSolved);
// Attempt labels: the single start, and the two starts of a critical circle.
QString searchSurfaceLabel(int vertices);
QString enclosingStartLabel(int vertices);
QString ownPointsStartLabel(int vertices);
// "the critical circle, F.S.(%1) %2 (%3 m2, %4 m deep)"; method "M-P" when empty, "not run"
// without an F.S.
QString criticalCircleDescription(const QString &method, std::optional<double> fs, double slidingMass,
                                  double deepestSlice);
// An unused start of a two-start optimisation: "%1: not used (%2)".
QString unusedStartLine(const QString &label, const QString &reason);
// (LF first) An optimisation from one start: "Optimization%1: %2." with an attempt line.
QString optimizationLine(bool cancelled, const QString &attemptLine);
// (LF first) The two-start optimisation of a critical circle: the two starts, each an attempt line or an unused-start
// line, and the one reported.
QString optimizationTwoStartsText(bool cancelled, const QString &circleDescription, const QString &startALine,
                                  const QString &startBLine, const QString &reportedLabel, double startFs,
                                  double finalFs);
// (LF first) The circle of the grid search that the optimisation started from.
QString gridSearchFirstLine(double fs, double xc, double yc, double R);
// (LF first) The warning on an optimised surface: empty unless the polyline folds or the F.S. fell by more than 15 %.
QString checkThisSurfaceLine(bool folds, double dropPercent);
// (each LF first): why an optimisation did not run or found nothing.
QString optimizationTooFewPointsNote();
QString optimizationFailedChecksNote(const QString &engineNote);
QString optimizationUnderLimitsNote(const QString &startDescription, double minArea, double minDepth);
QString optimizationRefusedNote(const QString &refusal);
QString optimizationRejectedNote(double startFs);
QString optimizationErrorNote(const QString &what);
QString optimizationNeitherStartNote(const QString &circleDescription, const QString &reasonA, const QString &reasonB);
QString optimizationCircleNotSurfaceNote();
QString optimizationNothingLowerNote();
// Why an enclosing start cannot be used.
QString cannotEncloseReason(int vertices);
QString lessMassReason(double startMass, double circleMass);
// The reason inside an attempt's note: the text after "Optimization did not run: " (all of it
// without those words), trimmed, without a final full stop.
QString attemptReason(const QString &note);

// ---- The readers' patterns ----
// Regular expressions (a backslash is one character of the pattern) and line beginnings the
// compact log, the status summary and the warning test match against the lines above. Change a
// wording and its pattern together.
namespace runlog {
// Compact log.
inline constexpr char compactCriticalFound[] =
    R"(^Critical surface found \((.*?)\)\. Screening FS \(Bishop, used during search\) = ([0-9.]+)$)";
inline constexpr char compactCircleCentre[] = R"(^Circle centre \((.*?)\), radius ([0-9.]+) m\.$)";
inline constexpr char compactSlidingMass[] = R"(^Sliding mass ([0-9.]+) m2, deepest slice ([0-9.]+) m\.$)";
inline constexpr char compactTally[] = R"(^Circles formed (\d+): accepted (\d+), refused (\d+) \((.*)\)\.$)";
inline constexpr char compactCutInto[] = R"(^Cut into (\d+) slices for a target of (\d+) \((.*)\)\.$)";
inline constexpr char passCentres[] = R"(^(?:Grid )?(\d+ x \d+), Xc (.*?), Yc (.*)$)";
inline constexpr char passRadii[] = R"(^radii (\d+), tangent Y (.*)$)";
inline constexpr char passRefine[] = R"(^refine (\d+)$)";
inline constexpr char passExtraLevels[] = R"(^(\d+) more tangent levels at the model's points)";
inline constexpr char passWalk[] = R"(^walk (.*)$)";
inline constexpr char secondSearch[] =
    R"(^(.*?) with (\d+) radius lines \((.*)\); the lower answer is reported \(tangent range (\w+)\)$)";
inline constexpr char noteLambda[] = R"(lambda\*=(-?[0-9.]+))";
inline constexpr char noteJanbuF0[] = R"(f0=([0-9.]+) applied to [0-9.]+)";
inline constexpr char noteUncorrectedJanbu[] = "uncorrected; this is the one SLOPE/W's Janbu reports";
inline constexpr char noteMpJanbu[] = "M-P/Janbu=";
inline constexpr char choicePrefix[] = "Critical circle: ";
inline constexpr char settingsPrefix[] = "Search settings: ";
inline constexpr char answersPrefix[] = "On this circle: ";
inline constexpr char secondSearchClause[] = "; and a second search on ";
inline constexpr char slipLimitsClause[] = ". Slip limits";

// Status summary.
inline constexpr char summaryCriticalFound[] =
    R"(^Critical surface found \(([^)]*)\)\. Screening FS \(Bishop[^=]*= ([0-9.]+))";
inline constexpr char summaryCircleCentre[] = R"(^Circle centre \(([^)]*)\), radius ([0-9.]+) m)";
inline constexpr char summarySlidingMass[] = R"(^Sliding mass ([0-9.]+) m2, deepest slice ([0-9.]+) m)";
inline constexpr char summaryCutInto[] = R"(^Cut into ([0-9]+) slices for a target of ([0-9]+))";
inline constexpr char summaryNegativeNormal[] =
    R"(^([0-9]+) of ([0-9]+) slices ha(?:s|ve) a NEGATIVE base normal force)";
inline constexpr char summaryCrackDepth[] = R"(about ([0-9.]+) m deep)";
inline constexpr char summaryPolyline[] =
    R"(^Polyline slip surface, ([0-9]+) slices, moments about \(([^)]*)\)\. FS = ([0-9.]+) \(([^)]*)\))";
inline constexpr char summarySpecifiedCircle[] = R"(^.*: the specified circle at \()";
inline constexpr char summaryOptimization[] =
    R"(^Optimization[^:]*: .*?-> start ([0-9.]+) \([^)]*\) -> ([0-9.]+) \([^)]*\), ([0-9.]+)% lower)";
inline constexpr char summaryOptimizationShort[] =
    R"(^Optimization[^:]*: ([0-9.]+) \(.*?\) -> ([0-9.]+) \(([0-9.]+)% lower\))";
inline constexpr char summaryReported[] = R"(^reported: ([^,]*), [^,]*, start ([0-9.]+) -> ([0-9.]+))";
inline constexpr char searchSettingsStart[] = "Search settings:";
inline constexpr char gridSearchFirstStart[] = "Grid search first:";
inline constexpr char enclosingStart[] = "enclosing it,";
inline constexpr char ownPointsStart[] = "its own points,";
inline constexpr char twoStartsStart[] = "Optimization from two starts";
inline constexpr char crackAtPhrase[] = "Tension crack at x = ";
inline constexpr char reversedPhrase[] = "REVERSED the usual order";
inline constexpr char gapPhrase[] = "gap in the model";

// Warning lines.
inline constexpr char warningNegativeNormal[] = R"(^\d+ of \d+ slices? ha(s|ve) a NEGATIVE base normal force)";
inline constexpr char pastThosePhrase[] = "Past those the method of slices";
inline constexpr char restsOnBoundStart[] = "The critical surface came to rest ON";
inline constexpr char reachesEndStart[] = "The critical surface reaches";
inline constexpr char poreWaterOffStart[] = "Pore water does NOT act";
inline constexpr char checkSurfaceStart[] = "CHECK THIS SURFACE";
inline constexpr char didNotRunPhrase[] = "did not run";
inline constexpr char shallowStart[] = "The critical surface is shallow";
inline constexpr char touchesGroundPhrase[] = "touches the ground at (";
inline constexpr char alongSlidingPhrase[] = "pulls along the sliding on the critical surface";

// A note that is neither read into a field nor a warning (the compact log lists it among the notes).
inline constexpr char entryExitGroundStart[] = "The entry and exit points now follow the ground between the range ends";

// A pattern above, compiled once on first use and kept for the life of the process.
template <const char *Source> const QRegularExpression &compiled() {
    static const QRegularExpression expression(QString::fromUtf8(Source));
    return expression;
}
} // namespace runlog

} // namespace tarvelo
