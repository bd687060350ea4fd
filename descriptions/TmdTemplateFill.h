#pragma once
// A template job's page filled from a model description's parameters, and the reasons why the
// section built from it cannot take the description.
#include "descriptions/TmdPlan.h"

#include <QStringList>

#include <functional>
#include <string>

class QWidget;

namespace tarvelo {

// Sets each of the description's params into field(key) (a QCheckBox, QComboBox, QDoubleSpinBox
// or QSpinBox; null when the page has no row for the key). Returns one line per value that no
// editor takes as given; a value that did not fit stays as the editor adjusted it.
QStringList fillTemplateFields(const TmdDescription &description,
                               const std::function<QWidget *(const std::string &)> &field);

// The described materials that name no region of the section, then the plan's issues, each as
// "path: message".
QStringList tmdTemplateProblems(const TmdDescription &description, const slope_stability::GeneratedSection &section,
                                const TmdPlan &plan);

} // namespace tarvelo
