#pragma once
// A window holding a small section, put in as one recorded state so that undo after an edit
// comes back to exactly it.
#include "tests/support/region_record.h"
#include "../widgets/TestSettings.h"

#include "app/MainWindow.h"
#include "inputs/GeometryPage.h"
#include "widgets/StatusLine.h"

#include <QUndoStack>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace fixture {

inline void load(MainWindow &window, std::vector<slope_stability::RegionPoint> points,
                 std::vector<slope_stability::Region> regions) {
    tarvelo::ProjectState &project = window.document()->edit();
    project.points = std::move(points);
    project.regions = std::move(regions);
    project.regionMaterialIds.assign(project.regions.size(), -1);
    project.labelOffsets.assign(project.regions.size(), std::nullopt);
    // The tables and the canvas follow the document's signal.
    window.document()->notifyChanged(tarvelo::ProjectDocument::Section);
    window.document()->pushSnapshotIfChanged(QStringLiteral("Set up"));
}

inline std::optional<std::pair<double, double>> position(const MainWindow &window, int id) {
    for (const auto &p : window.document()->state().points)
        if (p.id == id)
            return std::make_pair(p.x, p.y);
    return std::nullopt;
}

inline int idAt(const MainWindow &window, double x, double y) {
    for (const auto &p : window.document()->state().points)
        if (std::abs(p.x - x) < 1e-9 && std::abs(p.y - y) < 1e-9)
            return p.id;
    return -1;
}

inline QString status(const MainWindow &window) {
    return window.statusLine()->text();
}

// Three side-by-side squares, 10 m each, x 0..30, y 0..10, sharing their vertical edges.
inline void threeColumns(MainWindow &window) {
    load(window, {{1, 0, 0}, {2, 10, 0}, {3, 20, 0}, {4, 30, 0}, {5, 30, 10}, {6, 20, 10}, {7, 10, 10}, {8, 0, 10}},
         {region(1, {1, 2, 7, 8}), region(2, {2, 3, 6, 7}), region(3, {3, 4, 5, 6})});
}

} // namespace fixture
