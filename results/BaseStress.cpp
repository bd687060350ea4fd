/*
 * Prepares the drawing of stresses on the slice bases and judges where a thrust point lies
 * relative to the sliding mass. baseStressBars gives each base its middle, a unit normal towards
 * the slice and its two stresses; baseStressFrame takes those bars with the same slices and finds
 * a scale and a rectangle that holds them. The thrust functions stand apart and look at one point
 * at a time.
 */
#include "results/BaseStress.h"

#include "results/ResultTabsFeed.h"
#include "results/SliceForces.h"

#include <algorithm>
#include <cmath>

namespace tarvelo {

std::vector<BaseBar> baseStressBars(const std::vector<SliceForceData> &slices) {
    std::vector<BaseBar> bars;
    bars.reserve(slices.size());
    for (const SliceForceData &s : slices) {
        BaseBar bar;
        bar.startX = s.baseLeftX;
        bar.startY = s.baseLeftY;
        bar.endX = s.baseRightX;
        bar.endY = s.baseRightY;
        bar.midX = (bar.startX + bar.endX) / 2.0;
        bar.midY = (bar.startY + bar.endY) / 2.0;
        const double dx = bar.endX - bar.startX;
        const double dy = bar.endY - bar.startY;
        const double length = std::hypot(dx, dy);
        if (length > 0.0) {
            // The base direction turned by a quarter: a base from (0, 0) to (3, 4) gives (-0.8,
            // 0.6). A base without length has no direction, so it gets a normal straight up.
            bar.normalX = -dy / length;
            bar.normalY = dx / length;
        } else {
            bar.normalX = 0.0;
            bar.normalY = 1.0;
        }
        const double topX = (s.topLeftX + s.topRightX) / 2.0;
        const double topY = (s.topLeftY + s.topRightY) / 2.0;
        // A negative dot product means the normal points away from the middle of the slice's top,
        // as for a flat base whose ends run right to left, so it is turned round.
        if ((topX - bar.midX) * bar.normalX + (topY - bar.midY) * bar.normalY < 0.0) {
            bar.normalX = -bar.normalX;
            bar.normalY = -bar.normalY;
        }
        bar.sigma = s.normalStress - s.u;
        bar.u = s.u;
        bars.push_back(bar);
    }
    return bars;
}

QRectF baseStressFrame(const std::vector<SliceForceData> &slices, const std::vector<BaseBar> &bars, double *scale) {
    double m = 0.0;
    for (const BaseBar &bar : bars)
        m = std::max({m, std::fabs(bar.sigma), std::fabs(bar.u)});
    double minX = HUGE_VAL, maxX = -HUGE_VAL, minY = HUGE_VAL, maxY = -HUGE_VAL;
    const auto take = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const SliceForceData &s : slices) {
        take(s.topLeftX, s.topLeftY);
        take(s.topRightX, s.topRightY);
        take(s.baseLeftX, s.baseLeftY);
        take(s.baseRightX, s.baseRightY);
    }
    // With no slices, scale is left unwritten, so the caller's own value stays.
    if (slices.empty() || maxX < minX)
        return QRectF(0.0, 0.0, 0.0, 0.0);
    const double side = std::max(maxX - minX, maxY - minY);
    // The scale is stress per unit of length, chosen so that the largest stress takes a fifth of
    // the longer side: 100 kPa on a mass 20 m wide gives 25, a bar 4 m long.
    const double k = m > 0.0 && 0.2 * side > 0.0 ? m / (0.2 * side) : 1.0;
    if (scale)
        *scale = k;
    for (const BaseBar &bar : bars) {
        // Positive sigma reaches into the mass, while u and negative sigma add up on the outside.
        // At a scale of 25, sigma 50 with u 25 gives 2 in and 1 out; sigma -50 gives 0 in and 3
        // out.
        const double in = std::max(bar.sigma, 0.0) / k;
        const double out = (std::max(-bar.sigma, 0.0) + bar.u) / k;
        take(bar.startX + in * bar.normalX, bar.startY + in * bar.normalY);
        take(bar.endX + in * bar.normalX, bar.endY + in * bar.normalY);
        take(bar.startX - out * bar.normalX, bar.startY - out * bar.normalY);
        take(bar.endX - out * bar.normalX, bar.endY - out * bar.normalY);
    }
    const double margin = 0.25 * side;
    return QRectF(minX - margin, minY - margin, maxX - minX + 2.0 * margin, maxY - minY + 2.0 * margin);
}

bool thrustOffMass(const ThrustPoint &point) {
    return point.y > point.groundY + 1e-6 || point.y < point.baseY - 1e-6;
}

ThrustPlacement thrustPlacement(const ThrustPoint &point) {
    if (!thrustOffMass(point))
        return ThrustInside;
    // Where relativeE is this small, the distance from the mass no longer matters.
    if (point.relativeE < 0.05)
        return ThrustJustOutside;
    const double h = point.groundY - point.baseY;
    // With ground at 10 and base at 6 the band is 0.6 wide, so y = 10.5 is just outside and 10.7
    // is outside.
    if (h > 0.0 && point.baseY - 0.15 * h <= point.y && point.y <= point.groundY + 0.15 * h)
        return ThrustJustOutside;
    return ThrustOutside;
}

} // namespace tarvelo
