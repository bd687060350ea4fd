// The height of a polyline at x, asked for many x in one paint (every sample of the water's pools,
// every corner of a layer line, every slice line): a binary search over the vertices' x where they
// ascend, as a surveyed ground and a water table do; the plain scan from the first vertex otherwise.
#pragma once

#include <utility>
#include <vector>

namespace tarvelo {

using PolylinePoints = std::vector<std::pair<double, double>>;

// The plain forms, the meaning of the fast one: the first segment from the start whose x span holds x
// answers, its ends interpolated; an x at or beyond the first or the last vertex takes that vertex's height.
// A line (a water table, a layer line) passes over a segment drawn right to left; an empty line is 0 high.
double heightOnLinePlain(const PolylinePoints &points, double x);
// The ground takes a segment drawn right to left as if drawn left to right; 0 where no segment holds x.
double heightOnGroundPlain(const PolylinePoints &points, double x);

// One polyline's heights. Where the vertices' x ascend (equal x allowed: a vertical step), the segment the
// plain scan stops at is the one before the first vertex at or right of x, so a binary search finds it and
// the same arithmetic on it gives the same number to the bit; elsewhere the plain scan answers.
class PolylineHeight {
public:
    using Plain = double (*)(const PolylinePoints &, double);

    // points are read, not copied: they outlive this. plain: the scan this stands for.
    PolylineHeight(const PolylinePoints &points, Plain plain);

    double operator()(double x) const;

private:
    const PolylinePoints &points_;
    Plain plain_;
    bool ascending_ = false;
};

} // namespace tarvelo
