// F.S. contours over the searched grids of centres: the levels, the colour scale, the filled
// bands (each triangle of the grid clipped band by band), contour lines, mesh, the marked
// centre and the F.S. written at the centres.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace canvaspaint;

// Turns the F.S. range in results_ into contour levels and paints the searched grids with them.
// paintContours puts an open edge on either side of the levels and hands the edges to
// fillContourGrid, which clips the grid triangles to each band and colours the pieces through
// contourColour. Mesh, contour lines and the centre mark then go on top, in that order. The lines
// use the same triangle split as the bands, so they follow the band boundaries. The F.S. texts at
// the centres are painted separately and need no contour grid.
std::vector<double> SlopeCanvas::contourLevels() const {
    const double lo = results_.contourFsLow;
    const double hi = results_.contourFsHigh;
    std::vector<double> levels;
    // Written as a negation so that a NaN bound also gives no levels; the caller is then left with
    // one band covering everything.
    if (!(hi > lo))
        return levels;
    double s = results_.contourStep;
    // Without a positive step, about a tenth of the range is rounded to 1, 2, 5 or 10 times a
    // power of ten. For 1.0 to 3.0, d is 0.2, m is 0.1 and q is 2, so the step is 0.2.
    if (!(s > 0.0)) {
        const double d = (hi - lo) / 10.0;
        const double m = std::pow(10.0, std::floor(std::log10(d)));
        const double q = d / m;
        s = q < 1.5 ? m : q < 3.5 ? 2.0 * m : q < 7.5 ? 5.0 * m : 10.0 * m;
    }
    // Levels are added up from the first one, not computed from their index.
    double v = std::ceil(lo / s - 1e-9) * s;
    // The small margin lets a level that should equal the upper bound survive the rounding of the
    // repeated sums.
    const double u = hi + 1e-9;
    while (v <= u) {
        levels.push_back(v);
        // The cap also ends the loop when the step is very small against the range.
        if (levels.size() == 61)
            break;
        v += s;
    }
    return levels;
}

QColor SlopeCanvas::contourColour(double value, double low, double high) {
    static const QColor stops[6] = {QColor(220, 30, 30), QColor(245, 140, 30), QColor(245, 230, 40),
                                    QColor(60, 190, 70), QColor(40, 200, 220), QColor(40, 70, 220)};
    const double t = (value - low) / (high - low);
    if (t < 0.0)
        return stops[0];
    if (t > 1.0)
        return stops[5];
    const double w = 5.0 * t;
    // At t = 1 the index would be 5 and i + 1 would read past the table; held at 4, f becomes 1
    // and the mix gives the last stop exactly.
    const int i = std::min(static_cast<int>(w), 4);
    const double f = w - i;
    auto mix = [f](int a, int b) { return static_cast<int>(a + (b - a) * f); };
    return QColor(mix(stops[i].red(), stops[i + 1].red()), mix(stops[i].green(), stops[i + 1].green()),
                  mix(stops[i].blue(), stops[i + 1].blue()));
}

namespace {

// A screen position with its F.S., so that clipping can interpolate the position from the value.
struct ValuedPoint {
    QPointF p;
    double f;
};

// Keeps the part of a polygon whose values are >= limit (above) or <= limit (!above).
std::vector<ValuedPoint> clipByValue(const std::vector<ValuedPoint> &polygon, double limit, bool above) {
    // Walks the edges once, keeping the inside corners and adding a point where an edge changes
    // side. Corner order is preserved, and a polygon wholly outside comes back empty.
    std::vector<ValuedPoint> out;
    const std::size_t n = polygon.size();
    auto inside = [&](double f) { return above ? f >= limit : f <= limit; };
    for (std::size_t i = 0; i < n; ++i) {
        const ValuedPoint &u = polygon[i];
        const ValuedPoint &w = polygon[(i + 1) % n];
        if (inside(u.f))
            out.push_back(u);
        if (inside(u.f) != inside(w.f)) {
            // One end is inside and the other is not, so the values differ and the divisor is not
            // zero. From 1.2 to 1.6 with limit 1.3, t is 0.25. The new point carries the limit
            // itself rather than an interpolated value, so a second clip compares against an exact
            // number.
            const double t = (limit - u.f) / (w.f - u.f);
            out.push_back({u.p + (w.p - u.p) * t, limit});
        }
    }
    return out;
}

} // namespace

// edges must be ascending and hold at least two entries, since the band count is their number less
// one. A grid with a single row or column has no cells to fill.
void SlopeCanvas::fillContourGrid(QPainter &painter, const ContourGrid &grid, const std::vector<double> &edges,
                                  double lo, double hi) {
    if (grid.rows < 2 || grid.columns < 2)
        return;
    const std::size_t needed = static_cast<std::size_t>(grid.rows) * static_cast<std::size_t>(grid.columns);
    if (grid.centres.size() < needed || grid.fsValues.size() < needed)
        return; // outside the contract: skipped rather than read past its end
    auto vertex = [&](int c, int r) {
        // Centres and values share one row by row index.
        const std::size_t k = static_cast<std::size_t>(r) * grid.columns + c;
        return ValuedPoint{worldToScreen(grid.centres[k].first, grid.centres[k].second), grid.fsValues[k]};
    };
    const std::size_t bands = edges.size() - 1;
    for (int r = 0; r + 1 < grid.rows; ++r)
        for (int c = 0; c + 1 < grid.columns; ++c) {
            // Both triangles share the diagonal from (c, r) to (c + 1, r + 1). Values vary
            // linearly inside a triangle, which makes the band boundaries straight.
            const std::vector<ValuedPoint> triangles[2] = {{vertex(c, r), vertex(c + 1, r), vertex(c + 1, r + 1)},
                                                           {vertex(c, r), vertex(c + 1, r + 1), vertex(c, r + 1)}};
            for (const auto &triangle : triangles) {
                // One non-finite corner drops only the triangles that use it, so the other half of
                // a cell may still be filled.
                if (!std::all_of(triangle.begin(), triangle.end(),
                                 [](const ValuedPoint &v) { return std::isfinite(v.f); }))
                    continue;
                for (std::size_t k = 1; k <= bands; ++k) {
                    // Lower edge first, then upper. Corners of 1.1, 1.3 and 1.5 clipped to the
                    // band 1.2 to 1.4 leave a five-sided piece.
                    const std::vector<ValuedPoint> piece =
                        clipByValue(clipByValue(triangle, edges[k - 1], true), edges[k], false);
                    if (piece.size() < 3)
                        continue;
                    double value;
                    // The outermost bands have an edge at 1e300 in size, where a midpoint would
                    // say nothing, so their colour is taken just beyond the nearest level. An
                    // inner band from 1.2 to 1.4 uses 1.3.
                    if (k == 1)
                        value = edges[1] - 1e-9;
                    else if (k == bands)
                        value = edges[k - 1] + 1e-9;
                    else
                        value = 0.5 * (edges[k - 1] + edges[k]);
                    const QColor colour = contourColour(value, lo, hi);
                    QPolygonF polygon;
                    for (const ValuedPoint &v : piece)
                        polygon << v.p;
                    // Outlining each piece in its own colour closes the hairline gaps between pieces.
                    painter.setPen(QPen(colour, 0.6, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                    painter.setBrush(colour);
                    painter.drawPolygon(polygon, Qt::OddEvenFill);
                }
            }
        }
}

void SlopeCanvas::paintContours(QPainter &painter) {
    if (results_.resultsHidden || !viewGroupOn(Contour))
        return;
    if (!results_.contourGrids.empty()) {
        const std::vector<double> levels = contourLevels();
        // The huge outer edges give values below the first level and above the last one a band of
        // their own.
        std::vector<double> edges{-1e300};
        edges.insert(edges.end(), levels.begin(), levels.end());
        edges.push_back(1e300);
        const double lo = results_.contourFsLow;
        // Keeps the colour scale's divisor above zero when the range is empty or reversed.
        const double hi = std::max(results_.contourFsLow + 1e-9, results_.contourFsHigh);

        painter.save();
        // Smoothed edges of neighbouring pieces would blend with the background and show as seams;
        // smoothing returns for the thin lines.
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (results_.contourStyle.filledBands)
            for (const ContourGrid &grid : results_.contourGrids)
                fillContourGrid(painter, grid, edges, lo, hi);
        painter.setRenderHint(QPainter::Antialiasing, true);

        auto usable = [](const ContourGrid &g) {
            // Negative counts are raised to zero before the unsigned product, where they would
            // turn into huge sizes.
            const std::size_t n = static_cast<std::size_t>(std::max(g.rows, 0)) * std::max(g.columns, 0);
            return g.centres.size() >= n && g.fsValues.size() >= n;
        };
        if (results_.contourStyle.gridMesh) {
            painter.setPen(plainPen(QColor(90, 90, 90, 160), 0.7));
            painter.setBrush(Qt::NoBrush);
            for (const ContourGrid &g : results_.contourGrids) {
                if (!usable(g))
                    continue;
                auto at = [&](int c, int r) {
                    const auto &p = g.centres[static_cast<std::size_t>(r) * g.columns + c];
                    return worldToScreen(p.first, p.second);
                };
                // Joining a centre only to its next column and next row draws each mesh edge once.
                for (int r = 0; r < g.rows; ++r)
                    for (int c = 0; c < g.columns; ++c) {
                        if (c + 1 < g.columns)
                            painter.drawLine(at(c, r), at(c + 1, r));
                        if (r + 1 < g.rows)
                            painter.drawLine(at(c, r), at(c, r + 1));
                    }
            }
        }
        if (results_.contourStyle.contourLines) {
            painter.setPen(plainPen(Qt::black, 0.9));
            for (const ContourGrid &g : results_.contourGrids) {
                if (g.columns < 2 || g.rows < 2 || !usable(g))
                    continue;
                auto vertex = [&](int c, int r) {
                    const std::size_t k = static_cast<std::size_t>(r) * g.columns + c;
                    return ValuedPoint{worldToScreen(g.centres[k].first, g.centres[k].second), g.fsValues[k]};
                };
                for (int r = 0; r + 1 < g.rows; ++r)
                    for (int c = 0; c + 1 < g.columns; ++c) {
                        const ValuedPoint triangles[2][3] = {{vertex(c, r), vertex(c + 1, r), vertex(c + 1, r + 1)},
                                                             {vertex(c, r), vertex(c + 1, r + 1), vertex(c, r + 1)}};
                        for (const auto &t : triangles) {
                            if (!std::isfinite(t[0].f) || !std::isfinite(t[1].f) || !std::isfinite(t[2].f))
                                continue;
                            for (double level : levels) {
                                std::vector<QPointF> crossings;
                                for (int e = 0; e < 3; ++e) {
                                    const ValuedPoint &u = t[e];
                                    const ValuedPoint &w = t[(e + 1) % 3];
                                    // The ends must lie strictly on opposite sides of the level,
                                    // which also keeps the divisor from zero. Corners of 1.1, 1.3
                                    // and 1.5 at level 1.2 are crossed halfway along the first
                                    // edge and three quarters along the last, giving one segment.
                                    if ((w.f - level) * (u.f - level) < 0.0)
                                        crossings.push_back(u.p + (w.p - u.p) * ((level - u.f) / (w.f - u.f)));
                                }
                                if (crossings.size() == 2)
                                    painter.drawLine(crossings[0], crossings[1]);
                            }
                        }
                    }
            }
        }
        if (results_.contourCentreMark) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(220, 0, 0));
            painter.drawEllipse(screenPoint(*results_.contourCentreMark), 3.5, 3.5);
        }
        painter.restore();
    }

    if (!results_.gridFsLabels.empty()) {
        painter.save();
        QFont font = painter.font();
        font.setPointSizeF(7.0);
        painter.setFont(font);
        painter.setPen(QColor(40, 40, 40));
        const int decimals = fsDecimals_;
        for (const auto &[x, y, fs] : results_.gridFsLabels) {
            // Only NaN is left out here, while the bands and lines skip infinite values too.
            if (std::isnan(fs))
                continue;
            const QPointF s = worldToScreen(x, y);
            labelText(painter, "grid fs", QRectF(s.x() - 30.0, s.y() + 5.0, 60.0, 12.0),
                      Qt::AlignHCenter | Qt::AlignTop, QString::number(fs, 'f', decimals));
        }
        painter.restore();
    }
}
