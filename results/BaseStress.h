#pragma once
// The base stresses of the reported surface as the base-stress graph draws them: one bar per slice
// base, the section rectangle the graph must show with the bar scale, and the rule that sorts a
// point of the line of thrust as inside the sliding mass, just outside it or outside it.
#include <QRectF>

#include <vector>

namespace tarvelo {

struct SliceForceData;
struct ThrustPoint;

// One slice base, in section coordinates; stresses in kPa.
struct BaseBar {
    double startX = 0.0, startY = 0.0; // base-left corner
    double endX = 0.0, endY = 0.0;     // base-right corner
    double midX = 0.0, midY = 0.0;
    double normalX = 0.0, normalY = 1.0; // unit, from the base into the sliding mass
    double sigma = 0.0;                  // effective normal stress N/l - u; negative in tension
    double u = 0.0;                      // pore-water pressure on the base
};

std::vector<BaseBar> baseStressBars(const std::vector<SliceForceData> &slices);

// The slices' corner box widened to take in every bar, with a quarter of its larger side as margin
// (x, bottom, width, height). The bar scale (kPa per metre) goes to scale when given; with no
// slices the rectangle is empty and scale is left alone.
QRectF baseStressFrame(const std::vector<SliceForceData> &slices, const std::vector<BaseBar> &bars, double *scale);

enum ThrustPlacement { ThrustInside = 0, ThrustJustOutside = 1, ThrustOutside = 2 };

// Above the ground or below the slip surface by more than 1e-6 m.
bool thrustOffMass(const ThrustPoint &point);
// Where a drawn point lies; a point off the mass is only "outside" when E there is large enough and
// the point is well clear of the slice's height.
ThrustPlacement thrustPlacement(const ThrustPoint &point);

} // namespace tarvelo
