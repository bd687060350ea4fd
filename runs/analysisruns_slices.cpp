/*
 * Cuts the document's slip surface into slices and reads results off them: the crack face to draw,
 * the extent of base tension, and the factor of safety to quote. currentSurfaceSlices picks the
 * polyline or the circle route, and both finish with slices that carry the crack, the crest angle
 * cut and the reinforcements. Both routes also overwrite crestSlicesRemoved_, so that count
 * belongs to the latest slicing. circleCrackFace slices separately and leaves the count alone. A
 * reversed direction is handled by negating x on the way in, and circleCrackFace negates it again
 * on the way out.
 */
#include "runs/AnalysisRuns.h"

#include "document/ProjectDocument.h"
#include "engine/tension_crack.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tarvelo {

namespace {

// The middle x of a slice cut about a moment axis at axisX.
double sliceMiddleX(const slope_stability::Slice &slice, double axisX) {
    // The arm is measured from the slice to the axis, so a positive arm lies left of it: axis 20
    // and arm 5 give x = 15, while arm -5 gives 25.
    return axisX - slice.weight_arm;
}

// The lower arc of the circle at x; the centre's height where the circle does not reach.
double lowerArcY(double xc, double yc, double R, double x) {
    // With xc 0, yc 12 and R 10, x = 6 gives d = 64 and y = 12 - 8 = 4. At x = 11 d is -21, and
    // the test keeps the square root from returning NaN.
    const double d = R * R - (x - xc) * (x - xc);
    return d < 0.0 ? yc : yc - std::sqrt(d);
}

} // namespace

// Gathers the crack settings for generate_analysis_slices. Both region-geometry routes use it, so
// a circle and a polyline are cut under the same crack rules.
slope_stability::AnalysisSliceOptions AnalysisRuns::currentSliceOptions(const std::vector<XY> &crackLine,
                                                                        int sliceCount) const {
    const TensionCrackInputs &crack = document_.state().tensionCrack;
    slope_stability::AnalysisSliceOptions options;
    options.n_slices = sliceCount;
    options.angle_deg = 60.0;
    // A crack line needs two points to be a line; with fewer, the crack fields keep their defaults
    // even when the crack is switched on.
    if (crack.enabled && crackLine.size() >= 2) {
        options.crack_line = crackLine;
        options.crack_water_depth = crack.waterDepth;
        options.crack_water_fraction = crack.waterFraction;
    }
    // The angle cut has its own switch and applies with or without a crack line.
    options.angle_enabled = crack.angleEnabled;
    options.angle_deg = crack.angleDeg;
    return options;
}

// Slices a circle with crack, angle cut and reinforcements applied, and records how many crest
// slices the angle cut took. Region geometry goes through the shared generator; other engines get
// the steps one by one below. xc must already be in the calculation direction, as
// currentSurfaceSlices passes it.
std::vector<slope_stability::Slice> AnalysisRuns::generateSlicesWithExtras(
    const slope_stability::GeometryEngine &engine, const std::vector<slope_stability::Reinforcement> &reinforcements,
    const std::vector<XY> &crackLine, double xc, double yc, double R, int sliceCount) const {
    if (const auto *geometry = dynamic_cast<const slope_stability::RegionGeometry *>(&engine)) {
        slope_stability::SlipSurfaceSpec spec;
        spec.circular = true;
        spec.xc = xc;
        spec.yc = yc;
        spec.R = R;
        slope_stability::AnalysisSlices sliced = slope_stability::generate_analysis_slices(
            *geometry, spec, reinforcements, currentSliceOptions(crackLine, sliceCount));
        crestSlicesRemoved_ = sliced.angle_dropped;
        // A member of a local object is not moved on return by itself, so the explicit move avoids
        // copying the whole vector.
        return std::move(sliced.slices);
    }

    // Any other engine: the same steps, one by one.
    slope_stability::require_usable_reinforcements(reinforcements);
    const TensionCrackInputs &crack = document_.state().tensionCrack;
    std::vector<slope_stability::Slice> slices;
    if (crack.enabled && crackLine.size() >= 2) {
        try {
            const slope_stability::CrackWater water{crack.waterFraction, crack.waterDepth};
            slices = slope_stability::apply_tension_crack(engine, xc, yc, R, sliceCount, crackLine, water).slices;
        } catch (const slope_stability::TensionCrackError &) {
            // This handler stands ahead of the general one so that a crack error leaves unchanged
            // and does not enter the second slicing below.
            throw;
        } catch (const slope_stability::EngineFailure &error) {
            // A surface that does not slice at all is no crack failure: it simply has no slices.
            slices = engine.generate_slices(xc, yc, R, sliceCount);
            // Slicing again without the crack tells the two causes apart. If slices now appear,
            // the crack was at fault and the first error's text is passed on; if none appear, the
            // empty list goes on to the steps below.
            if (!slices.empty())
                throw slope_stability::tension_crack_not_placed(error.what());
        }
    } else {
        slices = engine.generate_slices(xc, yc, R, sliceCount);
    }
    // The cut comes before the reinforcements, so these are applied to the slices that remain.
    // Writing 0 when the cut is off clears the count of an earlier call.
    crestSlicesRemoved_ = crack.angleEnabled ? slope_stability::apply_tension_crack_angle(slices, crack.angleDeg) : 0;
    if (!reinforcements.empty())
        slope_stability::apply_reinforcements(slices, reinforcements, xc, yc, R, &engine);
    return slices;
}

// The polyline counterpart of generateSlicesWithExtras. Missing points are refused with a message
// meant for the user, while an engine without region geometry is a caller's mistake and raises
// logic_error.
slope_stability::AnalysisSlices AnalysisRuns::generatePolylineSlices(const slope_stability::GeometryEngine &engine,
                                                                     const GeometryInputs &inputs,
                                                                     int sliceCount) const {
    if (!inputs.slipPolyline || inputs.slipPolyline->size() < 2)
        throw slope_stability::InputRefusal(
            "A polyline slip surface needs at least 2 points. Enter them under Slip Surface "
            "Shape, left to right.");
    const auto *geometry = dynamic_cast<const slope_stability::RegionGeometry *>(&engine);
    if (!geometry)
        throw std::logic_error("A polyline slip surface needs region geometry.");
    slope_stability::SlipSurfaceSpec spec;
    spec.circular = false;
    spec.polyline = *inputs.slipPolyline;
    // A polyline has no centre, so the axis for moments has to come from the inputs.
    spec.axis_x = inputs.axisX;
    spec.axis_y = inputs.axisY;
    slope_stability::AnalysisSlices sliced = slope_stability::generate_analysis_slices(
        *geometry, spec, inputs.reinforcements, currentSliceOptions(inputs.crackLine, sliceCount));
    crestSlicesRemoved_ = sliced.angle_dropped;
    return sliced;
}

// Returns the surface together with its slices, in the calculation direction. Exceptions from
// either slicing route pass through to the caller.
AnalysisRuns::CurrentSurface AnalysisRuns::currentSurfaceSlices(const slope_stability::GeometryEngine &engine,
                                                                const GeometryInputs &inputs) const {
    const AnalysisSettings &analysis = document_.state().analysis;
    CurrentSurface surface;
    if (analysis.slipSurface.shape == SlipSurfaceSettings::Polyline) {
        surface.isPolyline = true;
        surface.axisX = inputs.axisX;
        surface.axisY = inputs.axisY;
        // Dereferencing an empty optional is undefined, hence the test; a missing polyline is then
        // refused by the call below.
        if (inputs.slipPolyline)
            surface.polyline = *inputs.slipPolyline;
        surface.slices = generatePolylineSlices(engine, inputs, analysis.sliceCount).slices;
        return surface;
    }
    const TrialCircle &circle = analysis.trialCircle;
    // The document keeps the circle unmirrored: a stored xc of 12 is analysed at -12 when the
    // direction is reversed.
    surface.xc = isDirectionReversed() ? -circle.xc : circle.xc;
    surface.yc = circle.yc;
    surface.R = circle.r;
    // A circle turns about its own centre, so filling the axis lets callers read axisX and axisY
    // for both shapes.
    surface.axisX = surface.xc;
    surface.axisY = surface.yc;
    surface.slices = generateSlicesWithExtras(engine, inputs.reinforcements, inputs.crackLine, surface.xc, surface.yc,
                                              surface.R, analysis.sliceCount);
    return surface;
}

// Height of the slip surface at x. Polyline points must run in ascending x; beyond either end the
// height of the end point is returned, and a line of fewer than two points gives 0.
double AnalysisRuns::surfaceBaseY(const CurrentSurface &surface, double x) {
    if (!surface.isPolyline)
        return lowerArcY(surface.xc, surface.yc, surface.R, x);
    const std::vector<XY> &line = surface.polyline;
    if (line.size() < 2)
        return 0.0;
    if (x <= line.front().first)
        return line.front().second;
    for (std::size_t i = 1; i < line.size(); ++i) {
        // Skips on to the first segment that ends at or beyond x. Where two points share an x, the
        // segment ending at the first of them answers, so that point's height is returned.
        if (x > line[i].first)
            continue;
        const auto &[x0, y0] = line[i - 1];
        const auto &[x1, y1] = line[i];
        const double width = x1 - x0;
        // From (0, 10) to (10, 4), x = 5 gives 10 + (-6) * 5 / 10 = 7.
        return width > 0.0 ? y0 + (y1 - y0) * (x - x0) / width : y0;
    }
    return line.back().second;
}

// Finds the crack face to draw for a circle given in unmirrored coordinates, and answers in the
// same coordinates. A crack line takes precedence over the angle cut. The result is empty when
// both are off, no crack is placed, or the angle cut leaves no usable face.
std::optional<SlopeCanvas::CrackFace> AnalysisRuns::circleCrackFace(bool reversed, double xc, double yc, double R,
                                                                    int sliceCount, std::vector<XY> crackLine,
                                                                    bool crackOn, bool angleOn, double angle,
                                                                    const slope_stability::CrackWater &water) const {
    if (!crackOn && !angleOn)
        return std::nullopt;

    GeometryInputs inputs = computeGeometryInputs();
    // The inputs follow the document's present direction, so the ground is mirrored when the other
    // one is asked for. Water, loads and reinforcements are dropped because they would still lie
    // the old way round.
    if (reversed != isDirectionReversed()) {
        // Asked for another case's direction: only the ground and its regions matter here.
        for (slope_stability::RegionPoint &point : inputs.points)
            point.x = -point.x;
        inputs.waterTable.reset();
        inputs.liveLoads.clear();
        inputs.reinforcements.clear();
    }
    const std::shared_ptr<const slope_stability::RegionGeometry> geometry = buildGeometry(inputs);

    // Multiplying twice by -1 restores the value, so the same factor converts into the calculation
    // direction and back.
    const double s = reversed ? -1.0 : 1.0;
    xc *= s;

    if (crackOn) {
        for (XY &point : crackLine)
            point.first *= s;
        // Negating x reverses the order: points at 2 and 5 become -2 and -5, and sorting puts -5
        // first again.
        std::sort(crackLine.begin(), crackLine.end());
        const slope_stability::CrackedSlices cracked =
            slope_stability::apply_tension_crack(*geometry, xc, yc, R, sliceCount, crackLine, water);
        if (!cracked.placed)
            return std::nullopt;
        SlopeCanvas::CrackFace face;
        face.x = s * cracked.crack_x;
        face.yTop = cracked.crack_top_y;
        face.yBottom = cracked.crack_bottom_y;
        face.waterFilled = slope_stability::crack_water_depth(water, cracked.crack_top_y, cracked.crack_bottom_y) > 0.0;
        return face;
    }

    std::vector<slope_stability::Slice> slices = geometry->generate_slices(xc, yc, R, sliceCount);
    const std::size_t before = slices.size();
    const int removed = slope_stability::apply_tension_crack_angle(slices, angle);
    // A face exists only where the cut took some slices and left others.
    if (removed <= 0 || slices.empty() || slices.size() >= before)
        return std::nullopt;
    const slope_stability::Slice &first = slices.front();
    // The left edge of the first remaining slice is the face: a middle at 6 and a width of 2 put
    // it at x = 5.
    const double x0 = sliceMiddleX(first, xc) - first.width / 2.0;
    const double bottom = lowerArcY(xc, yc, R, x0);
    double top = 0.0;
    try {
        top = geometry->ground_elevation(x0);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // Written as a negation so that a NaN height is turned away too.
    if (!(top > bottom))
        return std::nullopt;
    SlopeCanvas::CrackFace face;
    face.x = s * x0;
    face.yTop = top;
    face.yBottom = bottom;
    face.waterFilled = false;
    return face;
}

// Counts the slices whose base normal force is negative at factor F, and keeps the greatest height
// from arc to ground among them. A slice whose force cannot be computed still counts in total but
// not in count.
AnalysisRuns::TensionZone AnalysisRuns::detectTensionZone(const std::vector<slope_stability::Slice> &slices, double F,
                                                          const slope_stability::GeometryEngine &engine, double xc,
                                                          double yc, double R) const {
    const SeismicCoefficients &seismic = document_.state().seismic;
    TensionZone zone;
    zone.total = int(slices.size());
    for (const slope_stability::Slice &slice : slices) {
        double N = 0.0;
        try {
            N = slope_stability::compute_N(slice, F, 0.0, 0.0, seismic.kh, seismic.kv, 0.0);
        } catch (const std::exception &) {
            continue;
        }
        if (!(N < 0.0))
            continue;
        ++zone.count;
        const double x = sliceMiddleX(slice, xc);
        try {
            // If the ground has no height at x, the slice stays counted and the depth keeps its
            // earlier value.
            zone.depth = std::max(zone.depth, engine.ground_elevation(x) - lowerArcY(xc, yc, R, x));
        } catch (const std::exception &) {
        }
    }
    return zone;
}

// Chooses by preference between methods, not by the lowest factor. If M-P carries a note, Spencer
// gives 1.32 and Bishop 1.28, the pick is Spencer's 1.32. Without a result free of notes, a
// default pick comes back.
AnalysisRuns::CriticalPick AnalysisRuns::pickCriticalFs(const MethodResults &results) const {
    static const std::pair<slope_stability::Method, const char *> order[] = {
        {slope_stability::Method::morgenstern_price, "M-P"},
        {slope_stability::Method::spencer, "Spencer"},
        {slope_stability::Method::bishop, "Bishop"},
    };
    for (const auto &[method, name] : order) {
        for (const auto &[resultMethod, result] : results) {
            if (resultMethod == method && !result.note) {
                CriticalPick pick;
                pick.fs = result.fs;
                pick.method = QString::fromLatin1(name);
                return pick;
            }
        }
    }
    return CriticalPick();
}

// Tries Morgenstern-Price and falls back to Spencer when it throws; a failure of Spencer reaches
// the caller. The interslice function is stored beside the result because it must match the method
// that produced it.
AnalysisRuns::SliceDiagramSolve
AnalysisRuns::solveForSliceDiagram(const std::vector<slope_stability::Slice> &slices,
                                   const slope_stability::AnalyzeOptions &options) const {
    SliceDiagramSolve solve;
    try {
        solve.result = slope_stability::analyze_slope(slices, slope_stability::Method::morgenstern_price, options);
        solve.interslice = slope_stability::f_half_sine;
        solve.method = QStringLiteral("Morgenstern-Price");
    } catch (const std::exception &) {
        solve.result = slope_stability::analyze_slope(slices, slope_stability::Method::spencer, options);
        solve.interslice = slope_stability::f_constant;
        solve.method = QStringLiteral("Spencer");
    }
    return solve;
}

} // namespace tarvelo
