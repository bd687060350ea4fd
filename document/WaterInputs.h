#pragma once
// The water of one analysis case as plain records: the pore-pressure condition with ru and the
// water table, and the tension crack (a drawn line or a base-angle rule, with water in the crack).
#include <map>
#include <utility>
#include <vector>

namespace tarvelo {

// The pore-pressure condition, as the project stores it.
enum class PorePressureMode : int { Dry = 0, WaterTable = 1, Ru = 2 };

struct WaterInputs {
    using XY = std::pair<double, double>;

    PorePressureMode mode = PorePressureMode::Dry;
    // With Average ru the ru of every region; by soil layer the ru of regions without one of
    // their own (Custom regions, and materials without an entry below). 0 to 1.
    double ru = 0.0;
    bool ruByLayer = false;
    // Material id to ru (0 to 1). Entries stay when the mode goes back to Average ru or the
    // material goes out of use.
    std::map<int, double> ruByMaterial;
    // (x, y) in metres, kept in ascending x by the edits that type or draw it.
    std::vector<XY> waterTablePoints;
};

struct TensionCrackInputs {
    using XY = std::pair<double, double>;

    bool enabled = false;       // the drawn line is in force
    double waterFraction = 0.0; // how full of water the crack is, 0 (dry) to 1 (full to the ground)
    double waterDepth = 0.0;    // a fixed depth (m) from older projects, used only while the fraction is 0
    bool angleEnabled = false;  // crack where the slice base is steeper than angleDeg instead
    double angleDeg = 60.0;     // degrees from horizontal, 1 to 89
    std::vector<XY> line;       // (x, y) in metres
};

} // namespace tarvelo
