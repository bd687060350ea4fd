#pragma once
// The placement of a background drawing under the section: an affine map from image pixels (u to
// the right, v downward, as image rows run) to section metres (x to the right, y upward), and the
// least-squares fits that make it from reference points.
#include <string>
#include <utility>
#include <vector>

namespace slope_stability {

// x = a11*u + a12*v + tx, y = a21*u + a22*v + ty.
struct ImageCalibration {
    double a11 = 1.0;  // metres of x per pixel of u
    double a12 = 0.0;  // metres of x per pixel of v
    double a21 = 0.0;  // metres of y per pixel of u
    double a22 = -1.0; // metres of y per pixel of v: one pixel is one metre, v turned upward
    double tx = 0.0;   // x of image pixel (0, 0)
    double ty = 0.0;   // y of image pixel (0, 0)

    std::pair<double, double> to_world(double u, double v) const;
    // Throws InputRefusal (engine/core.h) when the map collapses the image to a line or a point.
    std::pair<double, double> to_image(double x, double y) const;
    double scale_u() const; // metres per pixel along u
    double scale_v() const; // metres per pixel along v
    // A positive determinant: the drawing is mirrored.
    bool x_runs_left() const;
    // Degrees; a mirrored drawing is measured against its mirrored axis.
    double rotation_deg() const;
};

// The way distances on a drawing increase: to the right, or to the left on a mirrored drawing.
enum class XDirection { right = 0, left = 1 };

// An image pixel and the section point it must land on. In the x list of the separate-scales fit
// only u and x count, in the y list only v and y.
struct CalibrationPoint {
    double u = 0.0;
    double v = 0.0;
    double x = 0.0;
    double y = 0.0;
};

struct CalibrationFit {
    ImageCalibration calibration;
    std::vector<double> residuals; // metres, one per point used
    double max_residual = 0.0;
    double rms = 0.0;
    bool overdetermined = false; // more points than the fit needs: the residuals check it
    std::string note;            // advice, empty when there is none
};

// One scale, a rotation and the stated direction. Throws InputRefusal (engine/core.h) with the sentence.
CalibrationFit fit_similarity(const std::vector<CalibrationPoint> &points, XDirection direction);
// An x scale from x_points (u to x) and a y scale from y_points (v to y), no rotation.
CalibrationFit fit_axis_aligned(const std::vector<CalibrationPoint> &x_points,
                                const std::vector<CalibrationPoint> &y_points);

} // namespace slope_stability
