#pragma once

// One drawing layer of a DXF file joined into one open line that can split a region.

#include "import/DxfImporter.h"

#include <string>
#include <vector>

namespace tarvelo {

// One drawing layer joined into one open line, or the reason why it cannot be.
struct DxfSplitLayer {
    std::string name;
    int lineCount = 0;            // entities on the layer
    std::vector<DxfPoint> points; // the joined line, left end first; only when usable
    double length = 0.0;          // 0 unless usable
    double xMin = 0.0;            // bounding box of all the layer's points, usable or not
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    bool usable = false;
    std::string reason;   // why not usable (a sentence fragment); empty when usable
    int mergedPoints = 0; // points dropped as lying within the tolerance of the one kept before them
};

// One DxfSplitLayer per distinct layer of the entities with two or more points, by byte order of the
// name. `tolerance` (metres) is how near two line ends must be to meet.
// Ends are gathered and gaps found through a grid and a sweep, in time that grows with the ends.
std::vector<DxfSplitLayer> dxfSplitLayers(const std::vector<DxfEntity> &entities, double tolerance);
// The same layers, every end compared with every other: the plain form the fast one is held to.
std::vector<DxfSplitLayer> dxfSplitLayersByScan(const std::vector<DxfEntity> &entities, double tolerance);

} // namespace tarvelo
