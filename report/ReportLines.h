#pragma once
// The PDF case report's plain English lines for the open case: the header, the critical F.S.,
// the tension crack, the pore water, the reinforcement, the import notes, the labels that found
// no place on the section picture, and the analysis settings. Each is made from the document's
// records (and, where the engine must be asked, from the open case's analysis runs) as they stand
// when called; nothing is drawn, cached or changed. The texts are fixed English, not translated;
// coordinates are the section's own, never mirrored.
#include "canvas/SlopeCanvas.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarvelo {

class AnalysisRuns;
class ProjectDocument;
struct ProjectState;

// ---- Report text lines ----

// "Tarvelo2026 <version> (build <id>)", "Generated: yyyy-MM-dd hh:mm" of now, "Project file: <name>"
// (or "(not saved)"), "Imported from: ..." for an imported project and "Analysis case: <name>"
// while a case is open: three to five lines.
QStringList reportHeaderLines(const ProjectDocument &document, const QDateTime &now = QDateTime::currentDateTime());

// "Critical F.S. = <value> (<method>)" while the canvas shows a critical F.S. label, the value at
// the F.S. decimals preference; empty without a label.
QString criticalFsReportLine(const SlopeCanvas &canvas);

// The crack-angle rule, the crack line in use with its water, or why a ticked line is not used.
QStringList reportCrackLines(const AnalysisRuns &runs);

// The ru lines (by material, or the one ru) with the u line, or the water table's line.
QStringList reportPoreWaterLines(const AnalysisRuns &runs);

// One line per reinforcement element: its kind, ends, capacity and F.S. dependence.
QStringList reportReinforcementLines(const ProjectState &state);

// The open case's import notes as stored.
QStringList reportImportNoteLines(const ProjectState &state);

// "Not labelled (crowded): points 3-5, 9; regions Clay." for the labels that found no place on the
// last section picture; empty when none of them is a point number or a region name.
QString notLabelledLine(const std::vector<SlopeCanvas::UnplacedLabel> &labels);

// ---- Analysis-settings lines ----

// The "Analysis Settings" block's lines, in order: methods, direction, unit weight of water,
// lambda tolerance, slices, the surface or search, optimisation, the case's GLE choice line, the
// slip limits, the settings taken from a GeoStudio file and the background drawing's line.
// gszSettings are the file's settings that differ from this program's defaults (none: no line);
// backgroundLine is the background drawing's report line (empty: no line).
QStringList reportSettingsLines(const AnalysisRuns &runs, const QStringList &gszSettings,
                                const QString &backgroundLine);

// The grid-search settings line (AnalysisRuns::gridSearchSettingsLine, the run log's) without its
// leading "Search settings: Grid, " or "Search settings: Grid "; any other line unchanged.
QString gridSearchSettingsBody(const QString &line);
QString gridSearchSettingsBody(const AnalysisRuns &runs);

} // namespace tarvelo
