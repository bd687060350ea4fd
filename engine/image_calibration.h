#pragma once
// The placement of a background drawing under the section: an affine map from image pixels (u to
// the right, v downward, as image rows run) to section metres (x to the right, y upward).

namespace slope_stability {

// x = a11*u + a12*v + tx, y = a21*u + a22*v + ty.
struct ImageCalibration {
    double a11 = 1.0;  // metres of x per pixel of u
    double a12 = 0.0;  // metres of x per pixel of v
    double a21 = 0.0;  // metres of y per pixel of u
    double a22 = -1.0; // metres of y per pixel of v: one pixel is one metre, v turned upward
    double tx = 0.0;   // x of image pixel (0, 0)
    double ty = 0.0;   // y of image pixel (0, 0)
};

// The way distances on a drawing increase: to the right, or to the left on a mirrored drawing.
enum class XDirection { right = 0, left = 1 };

} // namespace slope_stability
