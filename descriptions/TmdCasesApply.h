#pragma once
// Putting a model description into a freshly applied section: the described soil values on the
// materials and regions of the same name, the renaming chosen in the review, the import record
// with the AI's assumptions, and one analysis case per planned case.
#include "descriptions/TmdPlan.h"
#include "descriptions/TmdReader.h"

#include <QMap>
#include <QString>

#include <vector>

namespace tarvelo {

class ProjectDocument;

// Returns the soil note for the apply step's status text. The first case is left open and the
// case-loading flag clear; the caller pushes the inputs to the canvas and records no undo step
// (the apply step records one for the whole replacement).
QString applyTmdCasesToDocument(ProjectDocument &document, const TmdDescription &description,
                                const std::vector<TmdCaseInputs> &cases, const QMap<QString, QString> *renaming);

} // namespace tarvelo
