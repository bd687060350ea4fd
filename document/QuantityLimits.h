#pragma once
// The smallest and largest value of every quantity the user types, in one place. Each editor of a
// quantity (a page's field, a table cell, a dialog, a template row, the review of a model
// description) and each reader that brings a file's value into its field's range takes its limits
// from here, so that a value one editor takes another never refuses, and never changes by being
// shown. A field that is given a value outside them (a file of another program or an older
// version) shows it as it is and keeps it until the user types another (tarvelo::showValue).
#include "engine/coordinate_limit.h"

#include <limits>

namespace tarvelo::limits {

struct Range {
    double min;
    double max;

    // NaN is in no range.
    constexpr bool holds(double value) const { return value >= min && value <= max; }
};

// Any finite number of at least the minimum: nothing caps it above.
inline constexpr double kUnbounded = std::numeric_limits<double>::max();

// --- Soil: the materials, a region's own values, the Ito-Matsui soil of a pile row ---------------
// A unit weight or a cohesion has no upper limit (a wall or a rock is given as strong a soil as
// its modeller wants); below 0 neither is a soil. At 90 degrees tan phi is infinite: such a soil
// could never fail.
inline constexpr Range unitWeight{0.0, kUnbounded};
inline constexpr Range cohesion{0.0, kUnbounded};
inline constexpr Range frictionAngle{0.0, 89.999};

// --- Places on the section -----------------------------------------------------------------------
// Coordinates, elevations and offsets: points, the water table, loads, reinforcement ends, the
// trial circle's centre, moment axes, search areas and limits, river levels, axes, moves.
inline constexpr Range coordinate{-slope_stability::kCoordinateLimit, slope_stability::kCoordinateLimit};
inline constexpr Range circleRadius{0.01, slope_stability::kCoordinateLimit};

// --- Water ---------------------------------------------------------------------------------------
inline constexpr Range unitWeightOfWater{1.0, 20.0};
inline constexpr Range ru{0.0, 1.0};
inline constexpr Range crackAngle{1.0, 89.0};
inline constexpr Range crackWaterFraction{0.0, 1.0};
inline constexpr Range crackWaterDepth{0.0, 1000.0};
inline constexpr Range depthBelowSlopeFace{0.0, 10000.0};

// --- Loads ---------------------------------------------------------------------------------------
inline constexpr Range seismicCoefficient{-1.0, 1.0};

// --- Reinforcement -------------------------------------------------------------------------------
inline constexpr Range capacity{0.0, 1000000.0};
inline constexpr Range bondDiameter{0.0, 10.0};
inline constexpr Range bondStress{0.0, 1000000.0};
inline constexpr Range bondLength{0.0, 1000.0};
inline constexpr Range tendonArea{0.0, 10.0};
inline constexpr Range tendonFy{0.0, 10000000.0};
inline constexpr Range tendonCapacity{0.0, 1000000.0};
inline constexpr Range shearCapacity{0.0, 1000000.0}; // an element's or a pile's shear V
inline constexpr Range spacing{0.01, 1000.0};         // out of plane, and a pile row's D1
inline constexpr Range pileGap{0.0, 1000.0};          // Ito-Matsui's clear gap D2
inline constexpr Range shearReduction{0.01, 100.0};

// --- Analysis ------------------------------------------------------------------------------------
inline constexpr Range sliceCount{4, 200};
inline constexpr Range lambdaTolerance{0.000001, 0.01};

// --- Searches ------------------------------------------------------------------------------------
inline constexpr Range gridIncrements{1, 50};
inline constexpr Range radiusLines{2, 50};
inline constexpr Range entryExitRangeIncrements{0, 50};
inline constexpr Range entryExitRadiusIncrements{0, 100};
inline constexpr Range optimizationSegments{2, 40};
inline constexpr Range slidingArea{0.0, 100000.0};
inline constexpr Range slidingDepth{0.0, 1000.0};

// --- The view ------------------------------------------------------------------------------------
inline constexpr Range contourFs{0.0, 100.0};
inline constexpr Range contourInterval{0.01, 10.0};
inline constexpr Range axisInterval{0.01, slope_stability::kCoordinateLimit};
inline constexpr Range axisFontSize{4, 24};
// A snap finer than a millimetre or coarser than a kilometre is a typing slip: at 1e308 every
// click would snap to (0, 0).
inline constexpr Range snapSpacing{0.001, 1000.0};

} // namespace tarvelo::limits
