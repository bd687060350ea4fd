// Where a circle enters and leaves the displayed ground. The engine decides it, with its own
// crossing and touch rules, so the sliding mass drawn on the section is the one the analysis
// slices; the canvas only supplies its ground and, for analyses from the right, mirrors it.
#include "canvas/SlopeCanvas.h"

#include "engine/geometry.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Polyline = std::vector<std::pair<double, double>>;

// The first two crossings, cut short where the arc touches a ground vertex between two stretches
// inside the soil; empty when the circle does not cut the ground twice.
std::optional<std::pair<double, double>> entryExitFromLeft(double xc, double yc, double R, const Polyline &ground,
                                                           const std::function<std::optional<double>(double)> &at) {
    std::vector<double> vertexXs;
    vertexXs.reserve(ground.size());
    for (const auto &p : ground)
        vertexXs.push_back(p.first);
    try {
        return slope_stability::detail::find_entry_exit_x(xc, yc, R, vertexXs, at, "section", ground);
    } catch (const std::exception &) {
        return std::nullopt; // fewer than two crossings: nothing to draw or grab
    }
}

} // namespace

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitXFor(double xc, double yc, double R,
                                                                           bool fromRight) const {
    if (groundProfile.size() < 2)
        return std::nullopt;
    if (slope_stability::detail::circle_ground_crossings(xc, yc, R, groundProfile).size() < 2)
        return std::nullopt;
    const double left = groundProfile.front().first;
    const double right = groundProfile.back().first;
    auto groundAt = [this, left, right](double x) -> std::optional<double> {
        if (x < left || x > right)
            return std::nullopt;
        return groundElevationAt(x);
    };
    if (!fromRight)
        return entryExitFromLeft(xc, yc, R, groundProfile, groundAt);

    // From the right: the same rules on the mirrored section take the last two crossings and
    // scan from the right-hand one towards the left.
    Polyline mirrored;
    mirrored.reserve(groundProfile.size());
    for (auto it = groundProfile.rbegin(); it != groundProfile.rend(); ++it)
        mirrored.emplace_back(-it->first, it->second);
    const auto ends = entryExitFromLeft(-xc, yc, R, mirrored, [&groundAt](double x) { return groundAt(-x); });
    if (!ends)
        return std::nullopt;
    return std::make_pair(-ends->second, -ends->first);
}

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitXFor(double xc, double yc, double R) const {
    return computeEntryExitXFor(xc, yc, R, analysisFromRight);
}

std::optional<std::pair<double, double>> SlopeCanvas::computeEntryExitX() const {
    if (!circle)
        return std::nullopt;
    return computeEntryExitXFor(circle->xc, circle->yc, circle->r);
}
