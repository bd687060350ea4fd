#pragma once
// How the open case looks for its slip surface: the analysis direction and slices, the trial
// circle, the slip surface's shape with its polyline and moment axis, the settings of the three
// searches and the filters every circular search applies. Values are held as the case's pages
// show them, in window coordinates (a right-to-left analysis mirrors them only for the engine).
#include "engine/block_search.h"
#include "engine/search.h"

#include <array>
#include <optional>
#include <vector>

namespace tarvelo {

// A point of the slip polyline, the search polygon or a moment axis (m).
struct XYPoint {
    double x = 0.0;
    double y = 0.0;
};

// The one circle that is calculated or explored.
struct TrialCircle {
    bool shown = true; // drawn on the section
    double xc = -8.5;
    double yc = 21.5;
    double r = 23.612;
};

struct SlipSurfaceSettings {
    enum Shape { Circle = 0, Polyline = 1 };
    Shape shape = Circle;
    // The moment axis of a polyline surface and of the block search (one field for both).
    double axisX = 15.0;
    double axisY = 30.0;
    bool axisAuto = false;               // each surface takes its own axis by SLOPE/W's rule
    std::optional<XYPoint> axisFromFile; // the axis an imported file gave
    std::vector<XYPoint> points;         // the polyline, left to right
};

struct EntryExitSettings {
    // False until the ranges are first filled or edited: the search then takes them from the section.
    bool rangesSet = false;
    // Left from (x, y), left to (x, y), right from (x, y), right to (x, y).
    std::array<double, 8> ranges{};
    int leftInc = 4;
    int rightInc = 4;
    int radiusInc = 4;
};

struct SearchSettings {
    enum Method { GridSearch = 0, EntryExitSearch = 1, BlockSearch = 2, SpecifiedCircle = 3 };
    int method = GridSearch;
    bool thorough = false;

    // The grid of centres: increments (10 increments are 11 centres) and tangent lines per centre.
    int gridXInc = 10;
    int gridYInc = 10;
    int radii = 10;
    // Centre counts of the coarser grid that is searched as well.
    int masterNx = 6;
    int masterNy = 6;
    bool gridAuto = true; // position and size of the grid worked out from the section
    double gridXcMin = -20.0;
    double gridXcMax = 10.0;
    double gridYcMin = 15.0;
    double gridYcMax = 45.0;
    bool gridPolygonEnabled = false;
    std::vector<XYPoint> gridPolygonPoints;
    bool depthAuto = true; // tangent range worked out from the section
    double depthMinY = -1.0;
    double depthMaxY = -20.0;

    // Two 5 m squares, at x 5 to 10, y 10 to 15 and at x 20 to 25, y 5 to 10.
    slope_stability::BlockGrid blockLeft{5.0, 15.0, 10.0, 15.0, 10.0, 10.0, 2, 2, 115.0, 135.0, 2};
    slope_stability::BlockGrid blockRight{20.0, 10.0, 25.0, 10.0, 25.0, 5.0, 2, 2, 0.0, 45.0, 2};

    bool optimize = false;
    int optimizeSegments = 8;

    // The Grid and Radius definition of an imported GeoStudio analysis, and whether it is searched.
    std::optional<slope_stability::GridSearchParams::SlopeWGrid> slopewGrid;
    bool slopewGridEnabled = false;

    EntryExitSettings entryExit;
};

// The filters of the circular searches, kept with each case (not shared with the others).
struct SlipFilters {
    bool limitsEnabled = false;
    double limitLeft = 0.0;
    double limitRight = 30.0;
    double minSlidingArea = 1.0;  // m2, 0 = off
    double minSlidingDepth = 0.1; // m, 0 = off
    bool warnExitAngle = true;    // a note when an end angle exceeds its earth-pressure limit
};

struct AnalysisSettings {
    bool reversed = false; // right to left: the crest on the right
    int sliceCount = 30;   // the target number of slices
    TrialCircle trialCircle;
    SlipSurfaceSettings slipSurface;
    SearchSettings search;
    SlipFilters filters;
};

} // namespace tarvelo
