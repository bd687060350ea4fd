/*
 * Fits the map from pixels (u, v) on a drawing to world coordinates (x, y) from reference points,
 * and applies it in both directions. One fit takes a single scale and rotation for both axes,
 * solved as a complex line with v negated when x runs right; the other fits x from u and y from v
 * as two separate lines. Both fill the same six coefficients, then pass their residuals through
 * one summary, so the map's accessors work on either result. Two points, or two per axis, leave no
 * residual to judge by, and the returned note says so.
 */
#include "engine/image_calibration.h"

#include "engine/core.h"
#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace slope_stability {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct LineFit {
    double slope = 0.0;
    double intercept = 0.0;
};

// world = slope * pixel + intercept, by least squares.
LineFit fit_line(const std::vector<std::pair<double, double>> &pairs, const char *axis) {
    const double n = double(pairs.size());
    double p_mean = 0.0;
    double w_mean = 0.0;
    for (const auto &[p, w] : pairs) {
        p_mean += p;
        w_mean += w;
    }
    // Without this guard an empty list would divide 0 by 0; the means stay 0 and the spread test
    // below refuses it instead.
    if (!pairs.empty()) {
        p_mean /= n;
        w_mean /= n;
    }
    double spp = 0.0;
    double spw = 0.0;
    for (const auto &[p, w] : pairs) {
        spp += (p - p_mean) * (p - p_mean);
        spw += (p - p_mean) * (w - w_mean);
    }
    // Written as a negation so that a NaN spread is refused along with a zero one.
    if (!(spp > 0.0))
        throw InputRefusal(std::string("The ") + axis +
                           " reference points are at the same pixel position: pick two far apart along that "
                           "axis.");
    LineFit fit;
    // Pixels 100 and 300 at 0 and 50 m: spw = 5000, spp = 20000, so the slope is 0.25 and the
    // intercept 25 - 0.25 * 200 = -25.
    fit.slope = spw / spp;
    fit.intercept = w_mean - fit.slope * p_mean;
    return fit;
}

// w = a*z + b in complex numbers, z = u + i*v' with v' = -v when flipped.
struct ClassFit {
    double ar = 0.0, ai = 0.0, br = 0.0, bi = 0.0;
    std::vector<double> residuals;
    double rms = 0.0;
};

// Closed-form least squares on centred points: a = sum(conj(dz) * dw) / sum(abs(dz)^2), and b then
// carries the mean pixel onto the mean world point. Needs a non-empty list, which the caller's
// check for two points ensures.
ClassFit fit_class(const std::vector<CalibrationPoint> &points, bool flip_v) {
    const double n = double(points.size());
    double u_mean = 0.0, v_mean = 0.0, x_mean = 0.0, y_mean = 0.0;
    for (const CalibrationPoint &p : points) {
        u_mean += p.u;
        v_mean += flip_v ? -p.v : p.v;
        x_mean += p.x;
        y_mean += p.y;
    }
    u_mean /= n;
    v_mean /= n;
    x_mean /= n;
    y_mean /= n;
    double s = 0.0, re = 0.0, im = 0.0;
    for (const CalibrationPoint &p : points) {
        const double du = p.u - u_mean;
        const double dv = (flip_v ? -p.v : p.v) - v_mean;
        const double dx = p.x - x_mean;
        const double dy = p.y - y_mean;
        s += du * du + dv * dv;
        re += du * dx + dv * dy;
        im += du * dy - dv * dx;
    }
    if (!(s > 0.0))
        throw InputRefusal("The reference points are all at the same pixel: pick points far apart on the "
                           "drawing.");
    ClassFit fit;
    fit.ar = re / s;
    fit.ai = im / s;
    fit.br = x_mean - (fit.ar * u_mean - fit.ai * v_mean);
    fit.bi = y_mean - (fit.ai * u_mean + fit.ar * v_mean);
    double sum_sq = 0.0;
    for (const CalibrationPoint &p : points) {
        const double v = flip_v ? -p.v : p.v;
        const double r = std::hypot(fit.ar * p.u - fit.ai * v + fit.br - p.x, fit.ai * p.u + fit.ar * v + fit.bi - p.y);
        fit.residuals.push_back(r);
        sum_sq += r * r;
    }
    fit.rms = std::sqrt(sum_sq / n);
    return fit;
}

void summarise(CalibrationFit &fit) {
    double sum_sq = 0.0;
    fit.max_residual = 0.0;
    for (double r : fit.residuals) {
        fit.max_residual = std::max(fit.max_residual, r);
        sum_sq += r * r;
    }
    fit.rms = fit.residuals.empty() ? 0.0 : std::sqrt(sum_sq / double(fit.residuals.size()));
}

} // namespace

std::pair<double, double> ImageCalibration::to_world(double u, double v) const {
    return {a11 * u + a12 * v + tx, a21 * u + a22 * v + ty};
}

std::pair<double, double> ImageCalibration::to_image(double x, double y) const {
    const double det = a11 * a22 - a12 * a21;
    // The determinant vanishes when, for instance, the reference points share one world position
    // and the fitted scale is 0.
    if (std::fabs(det) < 1e-300)
        throw InputRefusal("The calibration is singular: it maps the image to a line.");
    return {(a22 * (x - tx) - a12 * (y - ty)) / det, (a11 * (y - ty) - a21 * (x - tx)) / det};
}

// World length of a one-pixel step along u, whatever the rotation: the length of the matrix's
// first column.
double ImageCalibration::scale_u() const {
    return std::hypot(a11, a21);
}

double ImageCalibration::scale_v() const {
    return std::hypot(a12, a22);
}

// Pixel v runs down and world y up, so a drawing with x to the right is a reflection (negative
// determinant); a positive one means x is mirrored too.
bool ImageCalibration::x_runs_left() const {
    return a11 * a22 - a12 * a21 > 0.0;
}

double ImageCalibration::rotation_deg() const {
    const double theta = std::atan2(a21, a11) * 180.0 / kPi;
    if (!x_runs_left())
        return theta;
    // With x running left an unrotated drawing has theta = 180, so half a turn is taken off: 180
    // gives 0 and -170 gives 10, keeping the result within -180 to 180.
    return theta > 0.0 ? theta - 180.0 : theta + 180.0;
}

CalibrationFit fit_similarity(const std::vector<CalibrationPoint> &points, XDirection direction) {
    if (points.size() < 2)
        throw InputRefusal("A calibration needs at least two reference points.");
    // A drawing whose v runs down while y runs up is a reflection of the plane.
    const bool flip = direction == XDirection::right;
    const ClassFit chosen = fit_class(points, flip);
    CalibrationFit fit;
    ImageCalibration &m = fit.calibration;
    m.a11 = chosen.ar;
    m.a21 = chosen.ai;
    m.tx = chosen.br;
    m.ty = chosen.bi;
    if (flip) {
        // Expands a * (u - i*v): x gains +ai * v and y gains -ar * v. The other branch expands a *
        // (u + i*v).
        m.a12 = chosen.ai;
        m.a22 = -chosen.ar;
    } else {
        m.a12 = -chosen.ai;
        m.a22 = chosen.ar;
    }
    fit.residuals = chosen.residuals;
    summarise(fit);
    fit.overdetermined = points.size() > 2;
    // Must come before the comparison below: either direction fits two points exactly, so their
    // rms values would tell nothing.
    if (points.size() == 2) {
        fit.note = "Two points fix the transformation exactly, so nothing checks it, and they cannot tell whether the "
                   "drawing's x runs right or left: add a third point (well away from the line through these two).";
        return fit;
    }
    const ClassFit other = fit_class(points, !flip);
    // The caller's direction is kept; only the note changes. The other must be over five times
    // better: 0.15 m against 1 m raises it, 0.25 m does not.
    if (other.rms < 0.2 * fit.rms) {
        fit.note = std::string("These points fit a drawing whose x runs ") +
                   (direction == XDirection::left ? "RIGHT" : "LEFT") + " far better (rms " + format_f(other.rms, 6) +
                   " m against " + format_f(fit.rms, 6) +
                   " m): check which way the distances on the drawing increase, and choose that direction.";
    }
    return fit;
}

CalibrationFit fit_axis_aligned(const std::vector<CalibrationPoint> &x_points,
                                const std::vector<CalibrationPoint> &y_points) {
    if (x_points.size() < 2 || y_points.size() < 2)
        throw InputRefusal("Separate scales need two reference points for x and two for y.");
    std::vector<std::pair<double, double>> x_pairs;
    for (const CalibrationPoint &p : x_points)
        x_pairs.emplace_back(p.u, p.x);
    std::vector<std::pair<double, double>> y_pairs;
    for (const CalibrationPoint &p : y_points)
        y_pairs.emplace_back(p.v, p.y);
    const LineFit x_fit = fit_line(x_pairs, "x");
    const LineFit y_fit = fit_line(y_pairs, "y");
    CalibrationFit fit;
    // Filled by position: a11, a12, a21, a22, tx, ty. The zero cross terms mean no rotation is
    // fitted.
    fit.calibration = {x_fit.slope, 0.0, 0.0, y_fit.slope, x_fit.intercept, y_fit.intercept};
    // Residuals here are distances along one axis, those of the x points first, then those of the
    // y points.
    for (const CalibrationPoint &p : x_points)
        fit.residuals.push_back(std::fabs(x_fit.slope * p.u + x_fit.intercept - p.x));
    for (const CalibrationPoint &p : y_points)
        fit.residuals.push_back(std::fabs(y_fit.slope * p.v + y_fit.intercept - p.y));
    summarise(fit);
    fit.overdetermined = x_points.size() > 2 || y_points.size() > 2;
    if (!fit.overdetermined)
        fit.note = "Two points per axis fix each scale exactly, so nothing checks them: add a third point on either "
                   "axis.";
    return fit;
}

} // namespace slope_stability
