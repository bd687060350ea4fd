#pragma once
// What the template command hands back when it builds a model description's section.
#include "app/MainWindow.h"
#include "descriptions/TmdPlan.h"
#include "engine/generated_section.h"

#include <QStringList>

#include <vector>

struct MainWindow::TmdBuilt {
    slope_stability::GeneratedSection section; // built from the description's job and parameters
    std::vector<tarvelo::TmdCaseInputs> cases; // one per described case that could be planned
    QStringList messages;                      // why the result must not be applied; empty when it may
};
