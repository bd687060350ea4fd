#pragma once
// What the result views draw of the per-slice rows of the reported surface: the two curves of one
// quantity along the surface, the slip surface itself and the outline of the sliding mass. No
// state, no widgets, no failures.
#include "results/SliceForces.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

namespace tarvelo {

// The order is also that of the along-surface tab's choice of quantity.
enum class AlongQuantity { NormalStress = 0, ShearStress = 1, IntersliceForces = 2 };

// One named curve; name carries the unit in parentheses.
struct SurfaceSeries {
    QString name;
    std::vector<double> x; // m
    std::vector<double> y; // as long as x
};

QString alongAxisTitle(AlongQuantity quantity);
// The two curves of the quantity, points in row order, non-finite values kept; none for no rows
// or an unknown quantity.
std::vector<SurfaceSeries> alongSurfaceSeries(const std::vector<SliceForceData> &rows, AlongQuantity quantity);
// The rows stably sorted by the middle of their tops.
std::vector<SliceForceData> slicesLeftToRight(std::vector<SliceForceData> rows);
// Left to right: the leftmost base-left corner, then every base-right corner (n + 1 points).
QList<QPointF> slipSurfaceLine(const std::vector<SliceForceData> &rows);
// The tops left to right, then the bases right to left, every corner of every slice (4n points),
// without repeating the first.
QList<QPointF> slidingMassOutline(const std::vector<SliceForceData> &rows);

} // namespace tarvelo
