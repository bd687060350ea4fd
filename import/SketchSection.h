#pragma once
// A built sketch turned into the generated section that the window puts in place of the project.
#include "engine/generated_section.h"

#include <QString>

namespace slope_stability {
struct SketchGeometry;
}

namespace tarvelo {

struct SketchSectionResult {
    bool ok = false;
    QString message;                           // why there is no section; empty when ok
    slope_stability::GeneratedSection section; // to be used only when ok
};

// Numbers the regions' corners (shared corners become one point), names the regions and copies
// soil values, water table and surcharges. Refuses a geometry with errors and a layer that lacks a
// unit weight, c or phi: nothing is assumed for a missing soil value.
SketchSectionResult sketchToSection(const slope_stability::SketchGeometry &geometry);

// Moves a whole section up (dy > 0) or down: its points, water line, reinforcement ends and heights.
void shiftSectionY(slope_stability::GeneratedSection &section, double dy);

} // namespace tarvelo
