/*
 * Turns one slip surface, a circle or a polyline, into slices, then applies the drawn tension
 * crack, the crack angle rule and the reinforcement in that order. The crack line cuts the surface
 * at their first crossing; only the part behind it is sliced, and crack water goes on the first
 * slice there. Water given as a fraction needs a dry pass first, to learn how deep the crack is.
 * The options are checked before the result is touched, and the finished slices are checked again
 * for values that are not finite.
 */
#include "engine/analysis_slices.h"

#include "engine/core_internal.h"
#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace slope_stability {

namespace {

using XY = std::pair<double, double>;

std::vector<Slice> uncracked_slices(const RegionGeometry &geometry, const SlipSurfaceSpec &spec, int n) {
    if (spec.circular)
        return geometry.generate_slices(spec.xc, spec.yc, spec.R, n);
    return geometry.generate_slices_on_polyline(spec.polyline, spec.axis_x, spec.axis_y, n);
}

void uncracked_slices(const RegionGeometry &geometry, const SlipSurfaceSpec &spec, int n, SliceScratch &scratch,
                      std::vector<Slice> &out) {
    if (spec.circular)
        geometry.slice_circle(spec.xc, spec.yc, spec.R, n, scratch, out);
    else
        geometry.slice_polyline(spec.polyline, spec.axis_x, spec.axis_y, n, scratch, out);
}

} // namespace

// Builds the error and leaves the throwing to the caller, so that refuse_crack can first find out
// whether the crack is really at fault.
TensionCrackError tension_crack_not_placed(const std::string &message) {
    return TensionCrackError("the tension crack could not be placed on this surface: " + message);
}

// Expects the polyline from left to right: the first cut is the one on the lowest segment index,
// and the points behind it are those with a larger x. Without a cut the whole surface is sliced;
// placed is set to true only when a cut was made.
CrackedSlices apply_tension_crack_on_polyline(const RegionGeometry &geometry, const std::vector<XY> &polyline,
                                              double axis_x, double axis_y, int n, const std::vector<XY> &crack_line,
                                              double water_depth, std::optional<double> gamma_w) {
    if (crack_line.size() < 2)
        throw InputRefusal("apply_tension_crack_on_polyline: the crack line needs at least 2 points.");
    if (!std::all_of(crack_line.begin(), crack_line.end(),
                     [](const XY &p) { return std::isfinite(p.first) && std::isfinite(p.second); }))
        throw InputRefusal(
            "apply_tension_crack_on_polyline: a point of the crack line is not a pair of finite numbers.");
    // Any gamma_w passed in wins over the geometry's, even 0, because only an absent value falls
    // back.
    const double gw = gamma_w ? *gamma_w : geometry.gamma_w();
    if (polyline.size() < 2)
        throw InputRefusal("A slip surface needs at least two points.");

    // The first cut from the left; a crack through the surface's very first point is no cut.
    std::optional<XY> cut;
    std::size_t cut_segment = 0;
    const CrackLineHeights crack(crack_line);
    const auto [crack_lo, crack_hi] = crack.x_extent();
    for (std::size_t i = 0; i + 1 < polyline.size() && !cut; ++i) {
        const XY &a = polyline[i];
        const XY &b = polyline[i + 1];
        const double rx = b.first - a.first, ry = b.second - a.second;
        std::optional<double> best;
        // A cut lies on both segments: only the crack line's segments with a point within a generous margin of
        // this segment's x, and the one either side, can give one.
        const double margin = 1e-6 * (1.0 + std::fabs(a.first) + std::fabs(b.first) + (crack_hi - crack_lo));
        const auto [near_first, near_last] =
            crack.points_within(std::min(a.first, b.first) - margin, std::max(a.first, b.first) + margin);
        // Starting one segment early takes in a crack segment that begins left of the window. The
        // upper bound stays below the last point's index, so crack_line[k + 1] exists.
        const std::size_t first = near_first == 0 ? 0 : near_first - 1;
        const std::size_t last = std::min(near_last, crack_line.size() - 1);
        for (std::size_t k = first; k < last; ++k) {
            const XY &c = crack_line[k];
            const XY &d = crack_line[k + 1];
            const double sx = d.first - c.first, sy = d.second - c.second;
            // Solves a + s·(b − a) = c + u·(d − c) by cross products. Surface (0, 0) to (4, −2)
            // and crack (1, 2) to (1, −2) give det = −16, s = 0.25 and u = 0.625, so they cross at
            // (1, −0.5).
            const double det = rx * sy - ry * sx;
            // Parallel segments have no single crossing and would divide by nearly zero; even
            // overlapping ones give no cut here.
            if (std::fabs(det) < 1e-18)
                continue;
            const double qx = c.first - a.first, qy = c.second - a.second;
            const double s = (qx * sy - qy * sx) / det;
            const double u = (qx * ry - qy * rx) / det;
            // The slack keeps a crossing at an end of a crack segment from being lost to rounding.
            if (u < -1e-12 || u > 1.0 + 1e-12)
                continue;
            // Only the surface's first point is excluded. On later segments s may be 0, so a
            // crossing right at a vertex still counts.
            const bool past_start = i == 0 ? s > 1e-9 : s >= -1e-12;
            if (!past_start || s > 1.0 + 1e-12)
                continue;
            // Several crack segments may cross this one; the smallest s is the crossing nearest to
            // a.
            if (!best || s < *best)
                best = s;
        }
        if (best) {
            cut = XY{a.first + *best * rx, a.second + *best * ry};
            cut_segment = i;
        }
    }

    if (!cut) {
        CrackedSlices plain;
        plain.slices = geometry.generate_slices_on_polyline(polyline, axis_x, axis_y, n);
        return plain;
    }

    std::vector<XY> behind{*cut};
    // Points within 1e-6 of the cut are left out, or a cut at a vertex would start with a segment
    // of almost no width. A cut at x = 5 on vertices 5, 8 and 11 keeps the cut itself, 8 and 11.
    for (std::size_t k = cut_segment + 1; k < polyline.size(); ++k)
        if (polyline[k].first > cut->first + 1e-6)
            behind.push_back(polyline[k]);
    // Only the cut is left when it falls at the right end of the surface.
    if (behind.size() < 2)
        throw InputRefusal("apply_tension_crack_on_polyline: the crack line cuts away the whole slip surface. "
                           "Move the crack line, or check the surface.");

    // The crack reaches up to the ground above the cut, whatever the height of the drawn line, and
    // down to the slip surface.
    const double crack_top = geometry.ground_elevation(cut->first);
    const double crack_bottom = cut->second;
    std::vector<Slice> slices = geometry.generate_slices_on_polyline(behind, axis_x, axis_y, n);
    if (slices.size() < 2)
        throw InputRefusal("apply_tension_crack_on_polyline: fewer than 2 slices remain behind the crack.");
    apply_crack_water(slices.front(), crack_bottom, crack_top, water_depth, gw, axis_y);

    CrackedSlices result;
    result.slices = std::move(slices);
    result.crack_x = cut->first;
    result.crack_top_y = crack_top;
    result.crack_bottom_y = crack_bottom;
    result.placed = true;
    return result;
}

CrackedSlices apply_tension_crack_on_polyline(const RegionGeometry &geometry, const std::vector<XY> &polyline,
                                              double axis_x, double axis_y, int n, const std::vector<XY> &crack_line,
                                              const CrackWater &water, std::optional<double> gamma_w) {
    // Written as a negation so that a NaN fraction also falls back to the fixed depth.
    if (!(water.water_fraction > 0.0))
        return apply_tension_crack_on_polyline(geometry, polyline, axis_x, axis_y, n, crack_line, water.water_depth,
                                               gamma_w);
    // The fraction refers to a crack whose top and bottom are known only once the cut is found.
    // This pass finds them with no water; the second repeats the cut and the slicing with the
    // resulting depth, and the dry slices are discarded.
    CrackedSlices dry =
        apply_tension_crack_on_polyline(geometry, polyline, axis_x, axis_y, n, crack_line, 0.0, gamma_w);
    if (!dry.placed)
        return dry;
    const double depth = crack_water_depth(water, dry.crack_top_y, dry.crack_bottom_y);
    return apply_tension_crack_on_polyline(geometry, polyline, axis_x, axis_y, n, crack_line, depth, gamma_w);
}

AnalysisSlices generate_analysis_slices(const RegionGeometry &geometry, const SlipSurfaceSpec &spec,
                                        const std::vector<Reinforcement> &reinforcements,
                                        const AnalysisSliceOptions &options) {
    SliceScratch scratch;
    AnalysisSlices result;
    generate_analysis_slices(geometry, spec, reinforcements, options, scratch, result);
    return result;
}

void generate_analysis_slices(const RegionGeometry &geometry, const SlipSurfaceSpec &spec,
                              const std::vector<Reinforcement> &reinforcements, const AnalysisSliceOptions &options,
                              SliceScratch &scratch, AnalysisSlices &result) {
    for (std::size_t i = 0; i < options.crack_line.size(); ++i) {
        const XY &p = options.crack_line[i];
        if (!std::isfinite(p.first) || !std::isfinite(p.second))
            throw InputRefusal("Point " + std::to_string(i + 1) + " of the tension crack line, (" + format_g(p.first) +
                               ", " + format_g(p.second) + "), is not a pair of finite numbers.");
    }
    // All three are checked even when they are not in use, so a NaN angle is refused although
    // angle_enabled is false.
    for (const auto &[name, value] :
         {std::pair<const char *, double>{"crack water depth (m)", options.crack_water_depth},
          {"crack water fill fraction", options.crack_water_fraction},
          {"crack angle (degrees)", options.angle_deg}}) {
        if (!std::isfinite(value))
            throw InputRefusal("The " + std::string(name) + " of " + format_g(value) + " is not a finite number.");
    }
    require_usable_reinforcements(reinforcements);

    // The caller may pass a result filled for an earlier surface, so every field is reset. The
    // empty vector also tells the code below that no slices were made yet. A refusal from here on
    // can leave the result partly filled.
    result.slices.clear();
    result.crack_placed = false;
    result.crack_x = 0.0;
    result.crack_top_y = 0.0;
    result.crack_bottom_y = 0.0;
    result.angle_dropped = 0;
    // Fewer than two points count as no crack here, whereas apply_tension_crack_on_polyline
    // refuses them.
    if (options.crack_line.size() >= 2) {
        const CrackWater water{options.crack_water_fraction, options.crack_water_depth};
        // A surface that cannot be sliced at all reports its own fault, not the crack's.
        const auto refuse_crack = [&](const EngineFailure &failure) {
            // If the surface itself is at fault, this call throws its own error and that one
            // reaches the caller. If it returns no slices, the lambda returns normally and the
            // plain slicing below takes over.
            const std::vector<Slice> plain = uncracked_slices(geometry, spec, options.n_slices);
            if (!plain.empty())
                throw tension_crack_not_placed(failure.what());
        };
        try {
            CrackedSlices cracked =
                spec.circular ? apply_tension_crack(geometry, spec.xc, spec.yc, spec.R, options.n_slices,
                                                    options.crack_line, water)
                              : apply_tension_crack_on_polyline(geometry, spec.polyline, spec.axis_x, spec.axis_y,
                                                                options.n_slices, options.crack_line, water);
            result.slices.assign(cracked.slices.begin(), cracked.slices.end());
            result.crack_placed = cracked.placed;
            result.crack_x = cracked.crack_x;
            result.crack_top_y = cracked.crack_top_y;
            result.crack_bottom_y = cracked.crack_bottom_y;
        } catch (const TensionCrackError &) {
            throw;
        } catch (const EngineFailure &failure) {
            refuse_crack(failure);
        }
    }
    // Runs when there is no crack line or when refuse_crack returned. A crack line that misses the
    // surface has already delivered plain slices.
    if (result.slices.empty())
        uncracked_slices(geometry, spec, options.n_slices, scratch, result.slices);

    // Comes before the reinforcement, so that its forces are worked out on the slices as this rule
    // leaves them.
    if (options.angle_enabled)
        result.angle_dropped = apply_tension_crack_angle(result.slices, options.angle_deg);

    // The reinforcement is given the full circle or polyline of spec, not the part left behind the
    // crack.
    if (!reinforcements.empty()) {
        if (spec.circular)
            apply_reinforcements(result.slices, reinforcements, spec.xc, spec.yc, spec.R, &geometry);
        else
            apply_reinforcements(result.slices, reinforcements, polyline_shape(spec.polyline, spec.axis_x, spec.axis_y),
                                 &geometry);
    }
    // The slicing refuses values that overflow; crack water and reinforcement add their own after it.
    for (std::size_t i = 0; i < result.slices.size(); ++i) {
        // A null field means that the slice's numbers are finite; otherwise the first such slice
        // stops the run, counted from 1 in the message.
        const auto [field, value] = non_finite_field(result.slices[i]);
        if (field)
            throw InputRefusal("Slice " + std::to_string(i + 1) + " of " + std::to_string(result.slices.size()) +
                               " comes out with a " + field + " of " + format_g(value) +
                               ": the numbers of the section, the crack or the reinforcement are too large "
                               "for the engine's arithmetic.");
    }
}

} // namespace slope_stability
