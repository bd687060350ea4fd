#pragma once
// A generated section (a template, a sketch or a model description) put into a project's
// records as a new project: its points and regions, one material per region, its water line,
// loads and piles. The window resets itself first and records the whole replacement as one step.
#include "document/ProjectState.h"
#include "engine/generated_section.h"

#include <QString>
#include <QStringList>

namespace tarvelo {

// Appends the section to project, which the caller has just reset to a fresh project. Each region
// gets a new material (numbered after the largest id in the library, named by the section's
// region name or "Layer %1" by position, pore water on) and is linked to it; colours, when not
// empty, colour material i with colours[i mod their count]. A water line replaces the water table
// and turns the water-table condition on; the search area is shown.
void loadGeneratedSection(ProjectState &project, const slope_stability::GeneratedSection &section,
                          const QStringList &colours);

// The status line's report of an applied section. title: the command that made it (empty for the
// plain template command); withAfter: the caller set up the analysis cases itself, with soilNote
// saying what happened to the soils; cases and piles: how many there now are and how many the
// section added.
QString generatedSectionReport(const QString &title, bool withAfter, int points, int regions, const QString &soilNote,
                               int cases, int piles);

} // namespace tarvelo
