/*
 * Checks the maps between image pixels and section coordinates, and the two fits that build them
 * from reference points: a similarity with a given x direction, and separate scales for x and y.
 * For most similarity checks a known map is built, pixels are sent through its to_world, and the
 * fit of the resulting points must give that map back; with noise added, the expected answer comes
 * from a separate least-squares solver. Refusals and notes are compared as text, so rewording a
 * message in the engine means changing it here too. The tests share no state, and the random ones
 * use fixed seeds.
 */
#include "engine/image_calibration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using slope_stability::CalibrationFit;
using slope_stability::CalibrationPoint;
using slope_stability::ImageCalibration;
using slope_stability::XDirection;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Only std::invalid_argument is turned into text; an exception of another type leaves the helper
// and fails the test that called it. A call that returns normally gives the marker below, which
// matches none of the expected messages.
std::string failureOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const std::invalid_argument &error) {
        return error.what();
    }
    return "(no failure)";
}

// The points of map m at the given pixels.
std::vector<CalibrationPoint> pointsOf(const ImageCalibration &m,
                                       const std::vector<std::pair<double, double>> &pixels) {
    // The section coordinates come from m itself, so m fits these points with no residual beyond
    // rounding.
    std::vector<CalibrationPoint> points;
    for (const auto &[u, v] : pixels) {
        const auto [x, y] = m.to_world(u, v);
        points.push_back({u, v, x, y});
    }
    return points;
}

// A drawing at 0.05 m a pixel, rotated by angle and mirrored when asked, pixel (0, 0) at (tx, ty).
ImageCalibration mapOf(double scale, double angleDeg, bool mirrored, double tx, double ty) {
    // Both columns of the matrix have length scale, so a pixel step along u or v covers the same
    // distance. The mirror negates only the u column: the determinant is -scale² for the upright
    // map and +scale² for the mirrored one, and that sign tells the two apart at any rotation.
    const double c = std::cos(angleDeg * kPi / 180.0) * scale;
    const double s = std::sin(angleDeg * kPi / 180.0) * scale;
    // Upright: u to x, v down to y up; a mirror turns u to -x.
    if (!mirrored)
        return {c, s, s, -c, tx, ty};
    return {-c, s, -s, -c, tx, ty};
}

} // namespace

TEST(ImageCalibration, IdentityFlipTurnsVUpward) {
    const ImageCalibration m;
    EXPECT_EQ(m.to_world(3.0, 4.0), std::make_pair(3.0, -4.0));
    EXPECT_EQ(m.to_image(3.0, -4.0), std::make_pair(3.0, 4.0));
    EXPECT_EQ(m.scale_u(), 1.0);
    EXPECT_EQ(m.scale_v(), 1.0);
    EXPECT_FALSE(m.x_runs_left());
    EXPECT_EQ(m.rotation_deg(), 0.0);
    // Mirrored without rotation reads 0 degrees too, against the mirrored axis.
    const ImageCalibration mirrored{-1.0, 0.0, 0.0, -1.0, 0.0, 0.0};
    EXPECT_TRUE(mirrored.x_runs_left());
    EXPECT_EQ(mirrored.rotation_deg(), 0.0);
}

TEST(ImageCalibration, CollapsedMapAnswersForwardButRefusesInverse) {
    // With all four factors zero, each pixel lands on the offset (7, -2). The forward map is still
    // defined, but the determinant is 0, so no inverse exists and to_image has to throw.
    const ImageCalibration m{0.0, 0.0, 0.0, 0.0, 7.0, -2.0};
    EXPECT_EQ(m.to_world(123.0, 456.0), std::make_pair(7.0, -2.0));
    EXPECT_EQ(failureOf([&] { m.to_image(1.0, 1.0); }), "The calibration is singular: it maps the image to a line.");
}

TEST(ImageCalibration, RotationReadsTheAngleOfTheDrawing) {
    // The angles stay inside -180 and 180 degrees, the two ends being one direction that could be
    // read with either sign.
    for (double angle : {-170.0, -90.0, -30.0, 0.0, 15.0, 90.0, 179.0}) {
        for (bool mirrored : {false, true}) {
            const ImageCalibration m = mapOf(0.25, angle, mirrored, 0.0, 0.0);
            EXPECT_EQ(m.x_runs_left(), mirrored);
            // The mirrored map's u axis points the other way: its angle is measured against -x.
            EXPECT_NEAR(m.rotation_deg(), angle, 1e-9) << angle << ' ' << mirrored;
            EXPECT_NEAR(m.scale_u(), 0.25, 1e-15);
            EXPECT_NEAR(m.scale_v(), 0.25, 1e-15);
        }
    }
}

TEST(FitSimilarity, TwoPointsPassExactlyWithTheirNote) {
    // The pixel step (300, 400) is 500 long and the section step (15, -20) is 25 long, so the
    // scale is 0.05. The upright solution has no rotation: x = 0.05 u + 5 and y = -0.05 v + 30,
    // which puts pixel (400, 600) at (25, 0).
    const std::vector<CalibrationPoint> points = {{100, 200, 10.0, 20.0}, {400, 600, 25.0, 0.0}};
    const CalibrationFit fit = slope_stability::fit_similarity(points, XDirection::right);
    ASSERT_EQ(fit.residuals.size(), 2u);
    EXPECT_NEAR(fit.residuals[0], 0.0, 1e-12);
    EXPECT_NEAR(fit.residuals[1], 0.0, 1e-12);
    EXPECT_NEAR(fit.rms, 0.0, 1e-12);
    EXPECT_FALSE(fit.overdetermined);
    // A similarity has four unknowns and two points give four equations, so a map of either
    // direction passes through both points with zero residual. The residuals therefore cannot warn
    // of a wrong direction, and the note has to.
    EXPECT_EQ(fit.note, "Two points fix the transformation exactly, so nothing checks it, and they cannot tell whether "
                        "the drawing's x runs right or left: add a third point (well away from the line through "
                        "these two).");
    const auto [x, y] = fit.calibration.to_world(400, 600);
    EXPECT_NEAR(x, 25.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
    EXPECT_FALSE(fit.calibration.x_runs_left());
}

// The fit keeps the direction the caller asked for even when the other is far better; the better
// one is only reported in the note.
TEST(FitSimilarity, WrongDirectionIsNamedButTheChosenOneReturned) {
    const ImageCalibration mirrored = mapOf(0.1, 5.0, true, 40.0, 30.0);
    const auto points = pointsOf(mirrored, {{0, 0}, {500, 40}, {250, 300}, {80, 420}});
    const CalibrationFit right = slope_stability::fit_similarity(points, XDirection::right);
    EXPECT_TRUE(right.overdetermined);
    EXPECT_FALSE(right.calibration.x_runs_left());
    EXPECT_GT(right.rms, 1.0);
    // The text is matched up to the rms of the chosen direction and again after it, so that figure
    // is not fixed here. The better fit is exact, hence its rms prints as zeros.
    const std::string start = "These points fit a drawing whose x runs LEFT far better (rms 0.000000 m against ";
    EXPECT_EQ(right.note.substr(0, start.size()), start) << right.note;
    EXPECT_NE(right.note.find(" m): check which way the distances on the drawing increase, and choose that "
                              "direction."),
              std::string::npos);

    const CalibrationFit left = slope_stability::fit_similarity(points, XDirection::left);
    EXPECT_TRUE(left.note.empty());
    EXPECT_LT(left.rms, 1e-9);
    EXPECT_TRUE(left.calibration.x_runs_left());

    // The upright drawing fitted as mirrored names RIGHT.
    const auto upright = pointsOf(mapOf(0.1, 5.0, false, 40.0, 30.0), {{0, 0}, {500, 40}, {250, 300}});
    const CalibrationFit wrong = slope_stability::fit_similarity(upright, XDirection::left);
    // The common opening is 40 characters long, so the direction word starts at index 40.
    EXPECT_EQ(wrong.note.substr(0, 40), "These points fit a drawing whose x runs ");
    EXPECT_EQ(wrong.note.substr(40, 5), "RIGHT");
}

TEST(FitSimilarity, EquallyBadDirectionsGiveNoNote) {
    // Points in a line along u fit either direction alike, and badly with their noise off the line.
    const std::vector<CalibrationPoint> points = {{0, 0, 0, 0}, {100, 0, 10, 1}, {200, 0, 20, -1}, {300, 0, 30, 0}};
    // With v = 0 at each point only the u column matters, and both directions can give it any
    // value, so their best fits are equal. Here x fits exactly and y has slope -0.002, leaving
    // residuals 0.3, 0.9, 0.9 and 0.3: rms = sqrt(1.8 / 4), about 0.67. A large rms alone must not
    // bring up the note about direction.
    const CalibrationFit fit = slope_stability::fit_similarity(points, XDirection::right);
    EXPECT_GT(fit.rms, 0.1);
    EXPECT_TRUE(fit.note.empty()) << fit.note;
}

TEST(FitSimilarity, RefusesTooFewOrCoincidentPixels) {
    EXPECT_EQ(failureOf([] {
                  slope_stability::fit_similarity({{1, 2, 3, 4}}, XDirection::right);
              }),
              "A calibration needs at least two reference points.");
    EXPECT_EQ(failureOf([] { slope_stability::fit_similarity({}, XDirection::left); }),
              "A calibration needs at least two reference points.");
    // Three points pass the count check, but they have no spread in pixels, so no scale can be
    // derived from their differing section coordinates.
    EXPECT_EQ(failureOf([] {
                  slope_stability::fit_similarity({{5, 5, 0, 0}, {5, 5, 10, 0}, {5, 5, 0, 10}}, XDirection::right);
              }),
              "The reference points are all at the same pixel: pick points far apart on the drawing.");
}

TEST(FitSimilarity, PointsAtOneSectionPlaceCollapseTheDrawing) {
    // The reverse of coincident pixels: the pixels differ but the section coordinates do not, so
    // the best scale is exactly 0. The fit accepts this, and the failure only appears when the map
    // is inverted.
    const CalibrationFit fit = slope_stability::fit_similarity({{0, 0, 3, 4}, {10, 10, 3, 4}}, XDirection::right);
    EXPECT_EQ(fit.calibration.a11, 0.0);
    EXPECT_EQ(fit.calibration.a22, 0.0);
    EXPECT_THROW(fit.calibration.to_image(3, 4), std::invalid_argument);
}

// Odd trials are mirrored and the counts run from 2 to 6 points, so exact and overdetermined fits
// are met in both directions, at scales from 0.0001 to 10.
TEST(FitSimilarity, RecoversRandomMapsExactly) {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> logScale(-4.0, 1.0), angle(-180.0, 180.0), offset(-5000.0, 5000.0),
        pixel(0.0, 8000.0);
    for (int trial = 0; trial < 400; ++trial) {
        const bool mirrored = trial % 2 == 1;
        // The order in which the arguments draw from the generator is unspecified in C++, so a
        // given trial may use another map under another compiler. The checks rely on the ranges,
        // not on particular draws.
        const ImageCalibration m =
            mapOf(std::pow(10.0, logScale(random)), angle(random), mirrored, offset(random), offset(random));
        std::vector<std::pair<double, double>> pixels;
        const int count = 2 + trial % 5;
        for (int i = 0; i < count; ++i)
            pixels.emplace_back(pixel(random), pixel(random));
        const CalibrationFit fit =
            slope_stability::fit_similarity(pointsOf(m, pixels), mirrored ? XDirection::left : XDirection::right);
        const double scale = m.scale_u();
        const std::array<double, 6> want = {m.a11, m.a12, m.a21, m.a22, m.tx, m.ty};
        const std::array<double, 6> got = {fit.calibration.a11, fit.calibration.a12, fit.calibration.a21,
                                           fit.calibration.a22, fit.calibration.tx,  fit.calibration.ty};
        // Indices 0 to 3 are the matrix factors, 4 and 5 the offsets. At scale 0.1 a factor may be
        // off by 1e-10, and an offset of 1000 by 1e-9 * (1000 + 800) = 1.8e-6.
        for (int k = 0; k < 6; ++k) {
            // Factors relative to the scale, offsets to the size of the section they reach.
            const double tolerance = k < 4 ? 1e-9 * scale : 1e-9 * (std::fabs(want[k]) + 8000.0 * scale);
            EXPECT_NEAR(got[k], want[k], tolerance) << "trial " << trial << " factor " << k;
        }
        EXPECT_EQ(fit.calibration.x_runs_left(), mirrored);
        EXPECT_LT(fit.max_residual, 1e-9 * (8000.0 * scale + 5000.0));
        // Two points bring their own note even when the fit is exact, so an empty note is expected
        // only from three points up.
        if (count > 2) {
            EXPECT_TRUE(fit.note.empty()) << fit.note;
        }
    }
}

// Least squares of x = p*u + q*v + tx, y = q*u - p*v + ty (an upright similarity) by its normal
// equations, solved with partial pivoting: a different road to the same minimum.
std::array<double, 4> normalEquationSimilarity(const std::vector<CalibrationPoint> &points) {
    // The 4 by 4 matrix of the normal equations with the right-hand side as fifth column. It must
    // start at zero because addRow accumulates into it, two rows for each point. The points need
    // at least two different pixels, or the matrix is singular and the divisions below fail.
    double a[4][5] = {};
    const auto addRow = [&a](const std::array<double, 4> &row, double rhs) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                a[i][j] += row[i] * row[j];
            a[i][4] += row[i] * rhs;
        }
    };
    for (const CalibrationPoint &p : points) {
        addRow({p.u, p.v, 1.0, 0.0}, p.x);
        addRow({-p.v, p.u, 0.0, 1.0}, p.y);
    }
    // Gauss-Jordan elimination: each column is cleared above the pivot as well as below, so only
    // the diagonal is left and each unknown is its right-hand side over its diagonal entry, with
    // no back substitution.
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        for (int j = 0; j < 5; ++j)
            std::swap(a[c][j], a[pivot][j]);
        for (int r = 0; r < 4; ++r) {
            if (r == c)
                continue;
            // The factor is taken before the row changes, since the loop's first step, j = c,
            // overwrites a[r][c]. Columns left of c are already zero in the pivot row and can be
            // skipped.
            const double f = a[r][c] / a[c][c];
            for (int j = c; j < 5; ++j)
                a[r][j] -= f * a[c][j];
        }
    }
    return {a[0][4] / a[0][0], a[1][4] / a[1][1], a[2][4] / a[2][2], a[3][4] / a[3][3]};
}

// Each trial has 3 to 8 points, so the noise cannot be absorbed and the fit has a real minimum to
// find.
TEST(FitSimilarity, NoisyPointsGiveTheLeastSquaresRms) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> pixel(0.0, 3000.0);
    std::normal_distribution<double> noise(0.0, 0.05);
    for (int trial = 0; trial < 50; ++trial) {
        const ImageCalibration m = mapOf(0.02 + 0.001 * trial, trial * 7.0 - 150.0, false, 100.0, -20.0);
        std::vector<CalibrationPoint> points;
        for (int i = 0; i < 3 + trial % 6; ++i) {
            const double u = pixel(random), v = pixel(random);
            const auto [x, y] = m.to_world(u, v);
            points.push_back({u, v, x + noise(random), y + noise(random)});
        }
        const CalibrationFit fit = slope_stability::fit_similarity(points, XDirection::right);
        const auto [p, q, tx, ty] = normalEquationSimilarity(points);
        double sumSq = 0.0;
        double largest = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CalibrationPoint &c = points[i];
            // A residual is the distance in the section between the mapped pixel and its given
            // place, x and y combined.
            const double r = std::hypot(p * c.u + q * c.v + tx - c.x, q * c.u - p * c.v + ty - c.y);
            sumSq += r * r;
            largest = std::max(largest, r);
            EXPECT_NEAR(fit.residuals[i], r, 1e-7) << trial;
        }
        // The mean is over the number of points, not over the degrees of freedom left by the four
        // unknowns. The check that follows makes sure the noise left something to compare.
        const double rms = std::sqrt(sumSq / double(points.size()));
        EXPECT_GT(rms, 1e-3);
        EXPECT_NEAR(fit.rms, rms, 1e-9 + 1e-6 * rms) << trial;
        EXPECT_NEAR(fit.max_residual, largest, 1e-7) << trial;
        EXPECT_NEAR(fit.calibration.a11, p, 1e-9);
        EXPECT_NEAR(fit.calibration.a12, q, 1e-9);
        EXPECT_TRUE(fit.overdetermined);
    }
}

TEST(FitAxisAligned, TwoPerAxisFixTheScalesWithTheirNote) {
    // The x points count only by u and x, the y points only by v and y; the 999 and -5 are there
    // to show that the other fields are ignored. For x, 50 m over 500 pixels gives 0.1 and an
    // offset of 0 - 0.1 * 100 = -10. For y, -10 m over 200 pixels gives -0.05 and 30 + 0.05 * 50 =
    // 32.5.
    const CalibrationFit fit = slope_stability::fit_axis_aligned({{100, 999, 0.0, 999}, {600, -5, 50.0, 0}},
                                                                 {{7, 50, 0, 30.0}, {7, 250, 0, 20.0}});
    EXPECT_EQ(fit.calibration.a11, 0.1);
    EXPECT_EQ(fit.calibration.tx, -10.0);
    EXPECT_EQ(fit.calibration.a22, -0.05);
    EXPECT_EQ(fit.calibration.ty, 32.5);
    EXPECT_EQ(fit.calibration.a12, 0.0);
    EXPECT_EQ(fit.calibration.a21, 0.0);
    EXPECT_EQ(fit.residuals.size(), 4u);
    EXPECT_NEAR(fit.max_residual, 0.0, 1e-12);
    EXPECT_FALSE(fit.overdetermined);
    EXPECT_EQ(fit.note, "Two points per axis fix each scale exactly, so nothing checks them: add a third point on "
                        "either axis.");
}

TEST(FitAxisAligned, ThreeXPointsCheckTheFitXResidualsFirst) {
    const CalibrationFit fit = slope_stability::fit_axis_aligned({{0, 0, 0.0, 0}, {100, 0, 10.0, 0}, {200, 0, 21.0, 0}},
                                                                 {{0, 0, 0, 5.0}, {0, 100, 0, -5.0}});
    ASSERT_EQ(fit.residuals.size(), 5u);
    // One spare point on one axis is enough to count as overdetermined and to drop the note,
    // though the y scale is still fixed exactly by its pair.
    EXPECT_TRUE(fit.overdetermined);
    EXPECT_TRUE(fit.note.empty());
    // The x line is 0.105 u - 1/6: residuals 1/6, 1/3, 1/6, then the exact y pair.
    EXPECT_NEAR(fit.residuals[0], 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(fit.residuals[1], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(fit.residuals[2], 1.0 / 6.0, 1e-12);
    EXPECT_NEAR(fit.residuals[3], 0.0, 1e-12);
    EXPECT_NEAR(fit.max_residual, 1.0 / 3.0, 1e-12);
    // The squares are 1/36, 1/9 and 1/36, divided by all five residuals: the exact y pair adds
    // nothing to the sum but does lower the rms.
    EXPECT_NEAR(fit.rms, std::sqrt((2.0 / 36.0 + 1.0 / 9.0) / 5.0), 1e-12);
}

TEST(FitAxisAligned, RefusesTooFewOrCoincidentPositions) {
    // Valid for either axis, so in each call below only the other argument can cause the refusal.
    const std::vector<CalibrationPoint> two = {{0, 0, 0, 0}, {10, 10, 1, 1}};
    EXPECT_EQ(failureOf([&] { slope_stability::fit_axis_aligned({two[0]}, two); }),
              "Separate scales need two reference points for x and two for y.");
    EXPECT_EQ(failureOf([&] { slope_stability::fit_axis_aligned(two, {}); }),
              "Separate scales need two reference points for x and two for y.");
    EXPECT_EQ(failureOf([&] {
                  // The points differ in v but share u = 5. Positions are compared along the axis
                  // being fitted, so this is refused although the pixels are 90 apart; the y case
                  // below does the same with v = 5.
                  slope_stability::fit_axis_aligned({{5, 0, 0, 0}, {5, 90, 10, 0}}, two);
              }),
              "The x reference points are at the same pixel position: pick two far apart along that axis.");
    EXPECT_EQ(failureOf([&] {
                  slope_stability::fit_axis_aligned(two, {{0, 5, 0, 0}, {90, 5, 0, 10}});
              }),
              "The y reference points are at the same pixel position: pick two far apart along that axis.");
}
