/*
 * Turns the slice rows into curves for a graph and into point lists for a drawing of the section.
 * The curves follow the rows as given, whichever way the analysis ran, while the slip line and the
 * outline first go through slicesLeftToRight, so their points run in a fixed direction. Each
 * function works on its arguments alone and leaves the caller's rows as they were.
 */
#include "results/AlongSurface.h"

#include <algorithm>

namespace tarvelo {

QString alongAxisTitle(AlongQuantity quantity) {
    return quantity == AlongQuantity::IntersliceForces ? QStringLiteral("Force (kN)") : QStringLiteral("Stress (kPa)");
}

std::vector<SurfaceSeries> alongSurfaceSeries(const std::vector<SliceForceData> &rows, AlongQuantity quantity) {
    std::vector<SurfaceSeries> series;
    if (rows.empty())
        return series;
    // Builds a curve with one point per slice, placed at the middle of the slice's top. The value
    // is read through a plain function pointer, so the lambdas passed in cannot capture anything.
    const auto perSlice = [&rows](const QString &name, double (*value)(const SliceForceData &)) {
        SurfaceSeries curve;
        curve.name = name;
        for (const SliceForceData &row : rows) {
            curve.x.push_back((row.topLeftX + row.topRightX) / 2.0);
            curve.y.push_back(value(row));
        }
        return curve;
    };
    switch (quantity) {
    case AlongQuantity::NormalStress:
        // Not clamped: where u exceeds the total stress the effective stress goes below zero.
        series.push_back(perSlice(QStringLiteral("Effective normal stress σ′ (kPa)"),
                                  [](const SliceForceData &r) { return r.normalStress - r.u; }));
        series.push_back(
            perSlice(QStringLiteral("Pore water pressure u (kPa)"), [](const SliceForceData &r) { return r.u; }));
        break;
    case AlongQuantity::ShearStress:
        series.push_back(perSlice(QStringLiteral("Shear strength (kPa)"),
                                  [](const SliceForceData &r) { return r.shearResistanceStress; }));
        series.push_back(perSlice(QStringLiteral("Shear mobilised (kPa)"),
                                  [](const SliceForceData &r) { return r.shearMobilisedStress; }));
        break;
    case AlongQuantity::IntersliceForces: {
        // One point per slice boundary, from the side the analysis meets first.
        const bool rightToLeft = rows.size() >= 2 && rows[0].topLeftX > rows[1].topLeftX;
        SurfaceSeries e{QStringLiteral("Interslice normal force E (kN)"), {}, {}};
        SurfaceSeries x{QStringLiteral("Interslice shear force X (kN)"), {}, {}};
        // EL and XL of the first row belong to the side met first, and ER and XR of each row to
        // its far side. For two slices running right to left with tops 10 to 8 and 8 to 6, the
        // points lie at x = 10, 8 and 6. A single row counts as left to right.
        const double firstX = rightToLeft ? rows.front().topRightX : rows.front().topLeftX;
        e.x.push_back(firstX);
        e.y.push_back(rows.front().EL);
        x.y.push_back(rows.front().XL);
        for (const SliceForceData &row : rows) {
            e.x.push_back(rightToLeft ? row.topLeftX : row.topRightX);
            e.y.push_back(row.ER);
            x.y.push_back(row.XR);
        }
        // Both curves share the same boundaries; the copy must be made before e is moved from on
        // the next line.
        x.x = e.x;
        series.push_back(std::move(e));
        series.push_back(std::move(x));
        break;
    }
    default:
        break;
    }
    return series;
}

std::vector<SliceForceData> slicesLeftToRight(std::vector<SliceForceData> rows) {
    // Comparing the sums gives the same order as comparing the middles, without the halving.
    std::stable_sort(rows.begin(), rows.end(), [](const SliceForceData &a, const SliceForceData &b) {
        return a.topLeftX + a.topRightX < b.topLeftX + b.topRightX;
    });
    return rows;
}

QList<QPointF> slipSurfaceLine(const std::vector<SliceForceData> &rows) {
    QList<QPointF> line;
    if (rows.empty())
        return line;
    const std::vector<SliceForceData> sorted = slicesLeftToRight(rows);
    line.reserve(qsizetype(sorted.size() + 1));
    line << QPointF(sorted.front().baseLeftX, sorted.front().baseLeftY);
    for (const SliceForceData &row : sorted)
        line << QPointF(row.baseRightX, row.baseRightY);
    return line;
}

QList<QPointF> slidingMassOutline(const std::vector<SliceForceData> &rows) {
    QList<QPointF> outline;
    const std::vector<SliceForceData> sorted = slicesLeftToRight(rows);
    outline.reserve(qsizetype(4 * sorted.size()));
    for (const SliceForceData &row : sorted)
        outline << QPointF(row.topLeftX, row.topLeftY) << QPointF(row.topRightX, row.topRightY);
    // Going back along the bases makes one ring that does not cross itself: a single slice gives
    // top left, top right, base right, base left.
    for (auto row = sorted.rbegin(); row != sorted.rend(); ++row)
        outline << QPointF(row->baseRightX, row->baseRightY) << QPointF(row->baseLeftX, row->baseLeftY);
    return outline;
}

} // namespace tarvelo
