// Search areas: the custom-shape and rectangular grids of circle centres, the depth lines with
// their captions, the block-search grids and the entry and exit ranges, with their handles.
// They show while results are hidden and look the same on paper.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace canvaspaint;
using tarvelo::ObjectKind;
using tarvelo::packBlockHandle;

namespace {

const QColor kSearchAreaHandleEdge(80, 80, 80);
const QColor kSearchAreaCaption(90, 90, 90);
const QColor kAreaGrey(120, 120, 120);
const QColor kDepthColour(216, 90, 48);
const QColor kDepthTextColour(153, 60, 29);
const QColor kBlockColour(20, 110, 40);
const QColor kRangeColour(120, 40, 160);

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

double overlapHeight(const QRectF &a, const QRectF &b) {
    const QRectF i = a.intersected(b);
    return i.isValid() ? i.height() : 0.0;
}

} // namespace

void SlopeCanvas::paintSearchAreas(QPainter &painter) {
    if (!viewGroupOn(GridAndRadius))
        return;
    painter.save();
    const QFont captionFont = familyFont(painter.font(), 8.0);
    if (analysis_.gridPolygon.size() >= 3)
        paintGridPolygon(painter, captionFont);
    if (analysis_.gridBounds)
        paintGridRectangle(painter, captionFont);
    if (analysis_.depthRange && !ground().empty())
        paintDepthRange(painter, captionFont);
    if (!analysis_.blockGrids.empty())
        paintBlockGrids(painter);
    paintEntryExitRanges(painter);
    painter.restore();
}

// The custom-shape grid of circle centres, its caption and a handle on each corner.
void SlopeCanvas::paintGridPolygon(QPainter &painter, const QFont &captionFont) {
    painter.setPen(QPen(kAreaGrey, 0.8, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(withAlpha(kAreaGrey, 40));
    painter.drawPolygon(screenPolyline(analysis_.gridPolygon));
    painter.setFont(captionFont);
    painter.setPen(kSearchAreaCaption);
    labelText(painter, "polygon caption", screenPoint(analysis_.gridPolygon.front()) + QPointF(3.0, -4.0),
              tr("Grid search area (custom shape)"));
    for (std::size_t i = 0; i < analysis_.gridPolygon.size(); ++i)
        paintHandle(painter, keyOf(ObjectKind::SearchPolygonPoint, static_cast<int>(i)),
                    screenPoint(analysis_.gridPolygon[i]), 4.0, kAreaGrey, kSearchAreaHandleEdge);
}

// The rectangular grid of circle centres: outline, caption, division lines, centres and corner handles.
void SlopeCanvas::paintGridRectangle(QPainter &painter, const QFont &captionFont) {
    const GridBounds &g = *analysis_.gridBounds;
    painter.setPen(QPen(kAreaGrey, 0.8, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(worldToScreen(g.xMin, g.yMax), worldToScreen(g.xMax, g.yMin)));
    painter.setFont(captionFont);
    painter.setPen(kSearchAreaCaption);
    labelText(painter, "grid caption", worldToScreen(g.xMin, g.yMax) + QPointF(3.0, -4.0), tr("Grid search area"));

    const int nx = std::max(g.xDivisions, 1);
    const int ny = g.yDivisions;
    painter.setPen(QPen(withAlpha(kAreaGrey, 70), 0.7, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    if (nx >= 3)
        for (int i = 1; i <= nx - 2; ++i) {
            const double x = g.xMin + i * (g.xMax - g.xMin) / (nx - 1);
            painter.drawLine(worldToScreen(x, g.yMin), worldToScreen(x, g.yMax));
        }
    if (ny >= 3)
        for (int j = 1; j <= ny - 2; ++j) {
            const double y = g.yMin + j * (g.yMax - g.yMin) / (ny - 1);
            painter.drawLine(worldToScreen(g.xMax, y), worldToScreen(g.xMin, y));
        }
    const int nyc = std::max(ny, 1);
    const double dx = nx - 1 > 0 ? nx - 1 : 1;
    const double dy = nyc - 1 > 0 ? nyc - 1 : 1;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(kAreaGrey, 160));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nyc; ++j)
            painter.drawEllipse(worldToScreen(g.xMin + i * (g.xMax - g.xMin) / dx, g.yMin + j * (g.yMax - g.yMin) / dy),
                                1.6, 1.6);
    const PointList corners = gridCornerPoints();
    for (std::size_t k = 0; k < corners.size(); ++k)
        paintHandle(painter, keyOf(ObjectKind::GridCorner, static_cast<int>(k)), screenPoint(corners[k]), 4.0,
                    kAreaGrey, kSearchAreaHandleEdge);
}

// The two depth lines across the section, their captions where nothing else is drawn, and a handle on each.
void SlopeCanvas::paintDepthRange(QPainter &painter, const QFont &captionFont) {
    double x0, x1, y0, y1;
    if (!contentBounds(x0, x1, y0, y1)) {
        x0 = ground().front().first;
        x1 = ground().back().first;
    }
    const double xm = 0.5 * (x0 + x1);
    const double xl = worldToScreen(x0, 0.0).x();
    const double xr = worldToScreen(x1, 0.0).x();
    painter.setPen(QPen(kDepthColour, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    for (double y : {analysis_.depthRange->first, analysis_.depthRange->second})
        painter.drawLine(worldToScreen(x1, y), worldToScreen(x0, y));

    std::vector<QLineF> lines;
    std::vector<QRectF> boxes;
    depthCaptionObstacles(captionFont, lines, boxes);
    // The upper-right boxes of the point numbers (the plain reference lists them among the boxes).
    // A number's text is measured only when a caption box reaches its box's left end and height:
    // a surveyed line has a number per point and a caption meets few of them.
    struct NumberBox {
        QPointF at; // left end of the box's top
        int number;
        double advance = -1.0;
    };
    std::vector<NumberBox> numberBoxes;
    const QFontMetricsF numberMetrics(captionFont);
    canvaspaint::NumberAdvance numberAdvance(numberMetrics);
    if (!plainPointPainting() && viewGroupOn(PointNumbers))
        for (std::size_t k = 0; k < scene_.points.size(); ++k) {
            const QPointF s = screenPoint(scene_.points[k]);
            numberBoxes.push_back({QPointF(s.x() + 6.0, s.y() - 6.0 - numberMetrics.ascent()), scene_.pointIds[k]});
        }
    auto clearOfNumbers = [&](const QRectF &box) {
        const double h = numberMetrics.height();
        for (NumberBox &n : numberBoxes) {
            if (n.at.x() >= box.right() || n.at.y() >= box.bottom() || box.top() >= n.at.y() + h)
                continue;
            if (n.advance < 0.0)
                n.advance = numberAdvance(QString::number(n.number));
            if (QRectF(n.at, QSizeF(n.advance, h)).intersects(box))
                return false;
        }
        return true;
    };
    const std::vector<QRectF> captions = regionCaptionBoxes();
    const std::vector<QRectF> bands = axisBands();
    // Each line's extent, so that a caption tries the clipping only on lines that come near it: a
    // surveyed ground line has a segment per point. The margin keeps every line the clipping could
    // find crossing the box.
    struct LineExtent {
        double x0, x1, y0, y1;
        bool reaches(const QRectF &box) const {
            constexpr double margin = 1e-6;
            return x1 >= box.left() - margin && x0 <= box.right() + margin && y1 >= box.top() - margin &&
                   y0 <= box.bottom() + margin;
        }
    };
    std::vector<LineExtent> lineBoxes;
    lineBoxes.reserve(lines.size());
    for (const QLineF &l : lines)
        lineBoxes.push_back(
            {std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2()), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});

    const QFontMetrics m(captionFont);
    const int A = m.ascent(), D = m.descent(), H = m.height();
    const QRectF widgetRect(0.0, 0.0, width(), height());
    painter.setFont(captionFont);
    painter.setPen(kDepthTextColour);
    const double elevations[2] = {analysis_.depthRange->first, analysis_.depthRange->second};
    const QString texts[2] = {tr("Min depth Y"), tr("Max depth Y")};
    for (int k = 0; k < 2; ++k) {
        const QString &t = texts[k];
        const QPointF s = worldToScreen(xm, elevations[k]);
        const int W = m.horizontalAdvance(t);
        auto boxOf = [&](QPointF b) { return QRectF(b.x() - 1.0, b.y() - A - 1.0, W + 2.0, H + 2.0); };
        std::vector<QPointF> candidates{QPointF(s.x() + 3.0, s.y() - 3.0 - D), QPointF(s.x() + 3.0, s.y() + 3.0 + A)};
        const double step = std::max(W / 3.0, 8.0);
        for (int i = 1; i <= 60; ++i) {
            const double shift = (i % 2 == 1 ? 1.0 : -1.0) * step * std::ceil(i / 2.0);
            const double x = s.x() + 3.0 + shift;
            for (const QPointF b : {QPointF(x, s.y() - 3.0 - D), QPointF(x, s.y() + 3.0 + A)}) {
                const QRectF box = boxOf(b);
                if (box.left() >= xl - 2.0 && box.right() <= xr + 2.0)
                    candidates.push_back(b);
            }
        }
        const double yc = s.y() + (A - D) / 2.0;
        candidates.emplace_back(xr + 6.0, yc);
        candidates.emplace_back(xl - 6.0 - W, yc);
        auto free = [&](const QRectF &box) {
            if (!widgetRect.contains(box))
                return false;
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (lineBoxes[i].reaches(box) && lineCrossesBox(lines[i], box))
                    return false;
            for (const QRectF &b : boxes)
                if (b.intersects(box))
                    return false;
            for (const QRectF &b : captions)
                if (b.intersects(box))
                    return false;
            for (const QRectF &b : bands)
                if (overlapHeight(b, box) > 3.0)
                    return false;
            return clearOfNumbers(box);
        };
        QPointF chosen = candidates.front();
        for (const QPointF &c : candidates)
            if (free(boxOf(c))) {
                chosen = c;
                break;
            }
        labelText(painter, "depth", chosen, t);
        boxes.push_back(boxOf(chosen));
        painted_.depthLabelBoxes.push_back(boxOf(chosen));
    }
    const double xh = 0.5 * (ground().front().first + ground().back().first);
    paintHandle(painter, keyOf(ObjectKind::DepthHandle, 0), worldToScreen(xh, analysis_.depthRange->first), 4.0,
                kDepthColour, kDepthTextColour);
    paintHandle(painter, keyOf(ObjectKind::DepthHandle, 1), worldToScreen(xh, analysis_.depthRange->second), 4.0,
                kDepthColour, kDepthTextColour);
}

// What the depth captions must not cover: lines and boxes already on the canvas.
void SlopeCanvas::depthCaptionObstacles(const QFont &captionFont, std::vector<QLineF> &lines,
                                        std::vector<QRectF> &boxes) const {
    for (std::size_t i = 0; i + 1 < ground().size(); ++i)
        lines.emplace_back(screenPoint(ground()[i]), screenPoint(ground()[i + 1]));
    for (const PointList &outline : scene_.regionOutlines) {
        for (std::size_t i = 0; i < outline.size(); ++i) {
            lines.emplace_back(screenPoint(outline[i]), screenPoint(outline[(i + 1) % outline.size()]));
            boxes.emplace_back(screenPoint(outline[i]) - QPointF(5.0, 5.0), QSizeF(10.0, 10.0));
        }
    }
    auto addOpen = [&lines](const QPolygonF &poly) {
        for (int i = 0; i + 1 < poly.size(); ++i)
            lines.emplace_back(poly[i], poly[i + 1]);
    };
    if (!results_.resultsHidden && viewGroupOn(SlipSurface)) {
        if (analysis_.circle)
            if (const auto ends = computeEntryExitXFor(analysis_.circle->xc, analysis_.circle->yc, analysis_.circle->r,
                                                       scene_.analysisFromRight))
                addOpen(screenPolyline(slipOutline(analysis_.circle->xc, analysis_.circle->yc, analysis_.circle->r,
                                                   *ends, analysis_.tensionCrack, scene_.analysisFromRight)
                                           .points));
        addOpen(screenPolyline(analysis_.slipPolyline));
    }
    if (plainPointPainting() && viewGroupOn(PointNumbers)) {
        const QFontMetricsF m(captionFont);
        for (std::size_t k = 0; k < scene_.points.size(); ++k) {
            const QPointF s = screenPoint(scene_.points[k]);
            boxes.emplace_back(s.x() + 6.0, s.y() - 6.0 - m.ascent(),
                               m.horizontalAdvance(QString::number(scene_.pointIds[k])), m.height());
        }
    }
    for (const DrawnLabel &d : painted_.drawnLabels)
        boxes.push_back(d.box);
}

// The block-search grids and their three corner handles, grown while hovered or dragged.
void SlopeCanvas::paintBlockGrids(QPainter &painter) {
    painter.setPen(plainPen(kBlockColour, 1.0));
    painter.setBrush(Qt::NoBrush);
    for (const BlockGridOverlay &g : analysis_.blockGrids) {
        const QPointF o(g.originX, g.originY), u(g.ux, g.uy), v(g.vx, g.vy);
        const int nu = std::max(g.divisionsU, 1), nv = std::max(g.divisionsV, 1);
        auto seg = [&](QPointF a, QPointF b) {
            painter.drawLine(worldToScreen(a.x(), a.y()), worldToScreen(b.x(), b.y()));
        };
        for (int i = 0; i <= nu; ++i)
            seg(o + (double(i) / nu) * u + v, o + (double(i) / nu) * u);
        for (int j = 0; j <= nv; ++j)
            seg(o + (double(j) / nv) * v + u, o + (double(j) / nv) * v);
    }
    for (std::size_t g = 0; g < analysis_.blockGrids.size(); ++g)
        for (int slot = 0; slot < 3; ++slot) {
            const int index = packBlockHandle(static_cast<int>(g), slot);
            const ObjectKey key = keyOf(ObjectKind::BlockGridHandle, index);
            const QPointF w = blockCornerPos(index);
            const QPointF s = worldToScreen(w.x(), w.y());
            double half = 3.6;
            QColor fill = kBlockColour;
            if (editing_.pointDragActive && dragKey == key) {
                half = 5.5;
                fill = kPressedColour;
            } else if (editing_.hoverKey && *editing_.hoverKey == key) {
                half = 5.0;
                fill = kHoveredColour;
            }
            painter.setPen(plainPen(kBlockColour, 1.0));
            painter.setBrush(fill);
            painter.drawRect(QRectF(s.x() - half, s.y() - half, 2.0 * half, 2.0 * half));
        }
}

// Each entry or exit range as a thick line with a dot at each division.
void SlopeCanvas::paintEntryExitRanges(QPainter &painter) {
    for (const EntryExitOverlay &r : analysis_.entryExitRanges) {
        const QPointF p1 = worldToScreen(r.x1, r.y1), p2 = worldToScreen(r.x2, r.y2);
        painter.setPen(plainPen(kRangeColour, 3.0));
        painter.drawLine(p1, p2);
        painter.setPen(plainPen(kRangeColour, 1.0));
        painter.setBrush(kRangeColour);
        if (r.divisions >= 1) {
            for (int q = 0; q <= r.divisions; ++q)
                painter.drawEllipse(p1 + (p2 - p1) * (double(q) / r.divisions), 3.2, 3.2);
        } else {
            painter.drawEllipse(p1, 3.2, 3.2);
        }
    }
}
