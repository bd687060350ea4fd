#pragma once
// The review's pictures of a model description, made without a window: the project that Import
// would make, held in a document of its own, and the canvas set up to draw one of its cases.
#include "descriptions/TmdPlan.h"
#include "descriptions/TmdReader.h"
#include "engine/generated_section.h"

#include <QMap>
#include <QString>

#include <vector>

class SlopeCanvas;

namespace tarvelo {

class ProjectDocument;

// Puts section and the planned cases into document, a fresh project, as Import puts them into the
// window's: one material per region (coloured from the first soil palette when paletteColours), the
// trial circle over the steepest fall of the ground, the described soil values with the review's
// renaming (may be null), and one case per planned case, the first one open. Returns the soil note
// of the apply step.
QString loadDescribedProject(ProjectDocument &document, const slope_stability::GeneratedSection &section,
                             bool paletteColours, const TmdDescription &description,
                             const std::vector<TmdCaseInputs> &cases, const QMap<QString, QString> *renaming);

// Sets canvas to draw the open case of document as the review shows it: the records' scene and
// display settings, each region named by its material, the trial circle and the slip limits seen
// from the analysis direction, and no search grid or radius.
void showDescribedSection(SlopeCanvas &canvas, ProjectDocument &document);

} // namespace tarvelo
