/*
 * Turns the open case's inputs into slices, a solution and per-slice figures. sliceSurfaceOnScreen
 * builds the geometry and cuts the slices, and solveSurfaceOnScreen adds the solution and the
 * interslice forces. computeSliceForceData and computeSliceDiagramLists draw on that result, while
 * reportedSliceBoundaries stops after the slicing. The work is done in the engine's x, which grows
 * from crest to toe; the sign is changed for a reversed direction only as results are written out,
 * so ground and slip-surface lookups must use the value before that change.
 */
#include "results/SliceForces.h"

#include "runs/AnalysisRuns.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace tarvelo {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;
// Below this a base length or an F counts as none: the per-length values would be meaningless.
constexpr double kTiny = 1e-9;

// The surface on screen sliced and solved, with the interslice forces at the solution.
struct SolvedSurface {
    std::shared_ptr<const slope_stability::RegionGeometry> geometry;
    AnalysisRuns::CurrentSurface surface;
    AnalysisRuns::SliceDiagramSolve solve;
    slope_stability::IntersliceForces forces;
};

struct SlicedSurface {
    std::shared_ptr<const slope_stability::RegionGeometry> geometry;
    AnalysisRuns::CurrentSurface surface;
};

SlicedSurface sliceSurfaceOnScreen(const AnalysisRuns &runs) {
    // The inputs are read once and used for both steps, so the geometry and the slices describe
    // the same state.
    const GeometryInputs inputs = runs.computeGeometryInputs();
    SlicedSurface sliced;
    sliced.geometry = runs.buildGeometry(inputs);
    sliced.surface = runs.currentSurfaceSlices(*sliced.geometry, inputs);
    return sliced;
}

// Nothing solved when the surface has no slices.
SolvedSurface solveSurfaceOnScreen(const AnalysisRuns &runs, const slope_stability::AnalyzeOptions &options) {
    SlicedSurface sliced = sliceSurfaceOnScreen(runs);
    SolvedSurface solved;
    solved.geometry = std::move(sliced.geometry);
    solved.surface = std::move(sliced.surface);
    // Bound after the move, so it refers to the slices in the place where they stay.
    const std::vector<slope_stability::Slice> &slices = solved.surface.slices;
    if (slices.empty())
        return solved;
    solved.solve = runs.solveForSliceDiagram(slices, options);
    // The force calculation needs a number, so a solution without a lambda counts as 0 here; the
    // rows report NaN for the same case.
    const double lambda = solved.solve.result.lambda.value_or(0.0);
    // Takes F, lambda and the interslice setting from the solution, with kh and kv from the
    // options it was solved with, so that the forces belong to that solution.
    solved.forces = slope_stability::compute_interslice_forces(
        slices, solved.solve.result.fs, lambda, solved.solve.interslice, options.kh, options.kv,
        slope_stability::IntersliceScheme::SolvedFarShear, nullptr, 0.0);
    return solved;
}

// The arm is counted from the axis toward the crest, hence the minus. With axisX 20, an arm of 4
// and a width of 2 the middle is at 16 and the edges at 15 and 17.
double sliceMiddleX(const slope_stability::Slice &slice, double axisX) {
    return axisX - slice.weight_arm;
}

// The crest-side edge of every slice, then the toe-side edge of the last one (engine x).
std::vector<double> engineBoundaries(const AnalysisRuns::CurrentSurface &surface) {
    std::vector<double> bounds;
    // A surface of n slices has n + 1 edges; computeSliceForceData relies on this when it reads
    // bounds[i + 1] for the last slice.
    bounds.reserve(surface.slices.size() + 1);
    for (const slope_stability::Slice &slice : surface.slices)
        bounds.push_back(sliceMiddleX(slice, surface.axisX) - slice.width / 2.0);
    if (!surface.slices.empty()) {
        const slope_stability::Slice &last = surface.slices.back();
        bounds.push_back(sliceMiddleX(last, surface.axisX) + last.width / 2.0);
    }
    return bounds;
}

// A force list shorter than expected gives 0.0 instead of a read past its end.
double valueAt(const std::vector<double> &values, std::size_t i) {
    return i < values.size() ? values[i] : 0.0;
}

} // namespace

AppliedReinforcement appliedReinforcement(const slope_stability::Slice &slice, double fs) {
    // The mobilised reinforcement enters the force sums by its horizontal part over F alone.
    const double x = slice.reinforcement_force * std::cos(slice.reinforcement_angle) +
                     (fs > kTiny ? slice.reinforcement_fos_force * std::cos(slice.reinforcement_fos_angle) / fs : 0.0);
    // Only the fixed force adds a vertical part. For example, 30 kN fixed at 90 degrees and 60 kN
    // mobilised at 0 degrees with F = 1.5 give x = 60 / 1.5 = 40 and y = 30, so 50 kN at about
    // 36.9 degrees.
    const double y = slice.reinforcement_force * std::sin(slice.reinforcement_angle);
    return {std::hypot(x, y), std::atan2(y, x) * kRadToDeg};
}

QString sliceWeightToolTip() {
    // A free function has no tr of its own, so the translation context is named here; translations
    // are found by this context and the exact text.
    return QCoreApplication::translate("tarvelo::SliceForces",
                                       "W = W (1 + kv) + D sin(omega): the soil's weight with its vertical seismic "
                                       "part and the vertical part of the surcharge D. Do not add D to it again. The "
                                       "computation tables' W is the soil's weight alone.");
}

std::vector<SliceForceData> computeSliceForceData(const AnalysisRuns &runs) {
    return computeSliceForceData(runs, runs.methodOptions());
}

std::vector<SliceForceData> computeSliceForceData(const AnalysisRuns &runs,
                                                  const slope_stability::AnalyzeOptions &options) {
    const SolvedSurface solved = solveSurfaceOnScreen(runs, options);
    const std::vector<slope_stability::Slice> &slices = solved.surface.slices;
    std::vector<SliceForceData> rows;
    if (slices.empty())
        return rows;

    const double F = solved.solve.result.fs;
    const double lambda = solved.solve.result.lambda.value_or(std::numeric_limits<double>::quiet_NaN());
    const double kh = options.kh;
    const double kv = options.kv;
    // For a reversed direction the engine's x and the window's x differ in sign alone.
    const double s = runs.isDirectionReversed() ? -1.0 : 1.0;
    const std::vector<double> bounds = engineBoundaries(solved.surface);
    const std::vector<double> &E = solved.forces.E;
    const std::vector<double> &X = solved.forces.X;

    rows.reserve(slices.size());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const slope_stability::Slice &slice = slices[i];
        SliceForceData row;
        row.slice = int(i) + 1;
        row.method = solved.solve.method;
        row.fs = F;
        row.lambda = lambda;
        row.phiDeg = slice.phi * kRadToDeg;
        row.c = slice.cohesion;
        row.u = slice.pore_pressure;
        row.U = slice.pore_pressure * slice.base_length;
        row.width = slice.width;
        row.baseLength = slice.base_length;
        row.baseAngleDeg = slice.alpha * kRadToDeg;
        // For example, 100 kN of soil, kv = 0.1 and 20 kN of surcharge at 90 degrees give 100 + 10
        // + 20 = 130 kN. khW below is taken from the bare 100.
        row.weight = slice.weight + kv * slice.weight + slice.surface_load * std::sin(slice.load_angle);

        const double l = slice.base_length;
        // Boundary i is the crest side of slice i and boundary i + 1 its toe side, so ER and XR of
        // one row equal EL and XL of the next.
        row.EL = valueAt(E, i);
        row.XL = valueAt(X, i);
        row.ER = valueAt(E, i + 1);
        row.XR = valueAt(X, i + 1);
        // Needs XL and XR from the lines above, and the stresses and shear forces below are built
        // on its result.
        row.N = slope_stability::compute_N(slice, F, row.XL, row.XR, kh, kv, 0.0);
        row.normalStress = l > kTiny ? row.N / l : 0.0;
        // For example, N = 100 kN, u = 20 kPa, l = 2 m, tan(phi) = 0.5 and c = 5 kPa give (100 -
        // 40) x 0.5 + 10 = 40 kN. With F = 1.6 the mobilised part is 25 kN, or 12.5 kPa along the
        // base.
        row.shearResistance = (row.N - slice.pore_pressure * l) * std::tan(slice.phi) + slice.cohesion * l;
        row.shearResistanceStress = l > kTiny ? row.shearResistance / l : 0.0;
        row.shearMobilised = F > kTiny ? row.shearResistance / F : 0.0;
        row.shearMobilisedStress = l > kTiny ? row.shearMobilised / l : 0.0;
        row.khW = kh * slice.weight;
        row.surcharge = slice.surface_load;
        // Toward +x in the engine's frame, as its horizontal force sum counts them.
        row.surchargeHorizontal = -slice.surface_load * std::cos(slice.load_angle);
        row.crackWaterThrust = slice.crack_water_force;
        row.pondedThrust = slice.ponded_thrust;
        const AppliedReinforcement reinforcement = appliedReinforcement(slice, F);
        row.reinforcement = reinforcement.force;
        row.reinforcementAngleDeg = reinforcement.angleDeg;

        // Heights: where the section has no ground at an x, the slip surface there stands in at
        // the middle (a height of 0), and the middle's value at an edge.
        const double xm = sliceMiddleX(slice, solved.surface.axisX);
        const double xa = bounds[i];
        const double xb = bounds[i + 1];
        const double baseMid = AnalysisRuns::surfaceBaseY(solved.surface, xm);
        // Starts at the slip surface, so a lookup that throws skips the assignment and leaves a
        // height of 0. It must be settled before groundAt is called, which falls back on it.
        double groundMid = baseMid;
        try {
            groundMid = solved.geometry->ground_elevation(xm);
        } catch (const std::exception &) {
        }
        const auto groundAt = [&](double x) {
            try {
                return solved.geometry->ground_elevation(x);
            } catch (const std::exception &) {
                return groundMid;
            }
        };
        row.midHeight = groundMid - baseMid;

        struct Edge {
            double x, top, base;
        };
        // The lookups take the engine's x while the stored x is the window's. In a reversed
        // section edges at 15 and 17 become -15 and -17, so the swap below makes the toe edge the
        // left one; EL and XL still belong to the crest, then on the right.
        Edge a{s * xa, groundAt(xa), AnalysisRuns::surfaceBaseY(solved.surface, xa)};
        Edge b{s * xb, groundAt(xb), AnalysisRuns::surfaceBaseY(solved.surface, xb)};
        if (b.x < a.x)
            std::swap(a, b);
        row.topLeftX = row.baseLeftX = a.x;
        row.topLeftY = a.top;
        row.baseLeftY = a.base;
        row.topRightX = row.baseRightX = b.x;
        row.topRightY = b.top;
        row.baseRightY = b.base;
        rows.push_back(row);
    }
    return rows;
}

SliceDiagramLists computeSliceDiagramLists(const AnalysisRuns &runs) {
    const SolvedSurface solved = solveSurfaceOnScreen(runs, runs.methodOptions());
    SliceDiagramLists lists;
    if (solved.surface.slices.empty())
        return lists;
    const double s = runs.isDirectionReversed() ? -1.0 : 1.0;
    lists.boundaryX = engineBoundaries(solved.surface);
    // Only the sign changes; sorting or reversing this list alone would part each x from its
    // forces.
    for (double &x : lists.boundaryX)
        x *= s;
    lists.normalForces = solved.forces.E;
    lists.shearForces = solved.forces.X;
    return lists;
}

std::vector<double> reportedSliceBoundaries(const AnalysisRuns &runs) {
    try {
        const SlicedSurface sliced = sliceSurfaceOnScreen(runs);
        const std::vector<slope_stability::Slice> &slices = sliced.surface.slices;
        if (slices.empty())
            return {};
        const double s = runs.isDirectionReversed() ? -1.0 : 1.0;
        std::vector<double> bounds;
        bounds.reserve(slices.size() + 1);
        bounds.push_back(s * (sliceMiddleX(slices.front(), sliced.surface.axisX) - slices.front().width / 2.0));
        for (const slope_stability::Slice &slice : slices)
            bounds.push_back(s * (sliceMiddleX(slice, sliced.surface.axisX) + slice.width / 2.0));
        // A reversed direction turns 15, 17, 19 into -15, -17, -19, which descends, so the sort is
        // needed for the ascending order callers are promised.
        std::sort(bounds.begin(), bounds.end());
        return bounds;
    } catch (const std::exception &) {
        // A failure gives the same empty list as a surface without slices, so the canvas's
        // boundary source needs no handling of its own.
        return {};
    }
}

} // namespace tarvelo
