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
#include <limits>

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

// Lines, boxes and numbers filed under the columns of the widget that their extents reach (with a margin
// beyond any rounding of their edges), so that a box is tried only against those of its own columns. One
// with a NaN coordinate is filed under every column: the plain tests are not sure to pass it by.
class ColumnIndex {
public:
    enum Kind { Line, Box, Number };

    explicit ColumnIndex(int width)
        : columns_(static_cast<std::size_t>(std::max(1, static_cast<int>(std::ceil(std::max(width, 0) / kWidth))))) {}

    void add(double x0, double x1, double y0, double y1, Kind kind, std::size_t index) {
        std::size_t first = 0, last = columns_.size() - 1;
        if (!(std::isnan(x0) || std::isnan(x1) || std::isnan(y0) || std::isnan(y1))) {
            first = column(std::min(x0, x1) - kMargin);
            last = column(std::max(x0, x1) + kMargin);
        }
        for (std::size_t c = first; c <= last; ++c)
            columns_[c].push_back({kind, index});
    }

    // Whether met(kind, index) holds for one filed in the columns from x0 to x1.
    template <class Met> bool any(double x0, double x1, Met &&met) const {
        for (std::size_t c = column(x0), last = column(x1); c <= last; ++c)
            for (const Entry &e : columns_[c])
                if (met(e.kind, e.index))
                    return true;
        return false;
    }

private:
    static constexpr double kWidth = 32.0;
    static constexpr double kMargin = 2.0;
    struct Entry {
        Kind kind;
        std::size_t index;
    };

    std::size_t column(double x) const {
        if (!(x > 0.0))
            return 0;
        const double c = std::floor(x / kWidth);
        return c >= double(columns_.size() - 1) ? columns_.size() - 1 : static_cast<std::size_t>(c);
    }

    std::vector<std::vector<Entry>> columns_;
};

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

    // Each caption's places in the order they are tried: above and below the line at its middle, then
    // along the line both ways, then beyond either end.
    const QFontMetrics m(captionFont);
    const int A = m.ascent(), D = m.descent(), H = m.height();
    struct Caption {
        QString text;
        int width;
        std::vector<QPointF> candidates;
        QRectF boxOf(QPointF b, int A, int H) const {
            return QRectF(b.x() - 1.0, b.y() - A - 1.0, width + 2.0, H + 2.0);
        }
    };
    const double elevations[2] = {analysis_.depthRange->first, analysis_.depthRange->second};
    Caption captions[2] = {{tr("Min depth Y"), 0, {}}, {tr("Max depth Y"), 0, {}}};
    for (int k = 0; k < 2; ++k) {
        Caption &caption = captions[k];
        const QPointF s = worldToScreen(xm, elevations[k]);
        const int W = caption.width = m.horizontalAdvance(caption.text);
        caption.candidates = {QPointF(s.x() + 3.0, s.y() - 3.0 - D), QPointF(s.x() + 3.0, s.y() + 3.0 + A)};
        const double step = std::max(W / 3.0, 8.0);
        for (int i = 1; i <= 60; ++i) {
            const double shift = (i % 2 == 1 ? 1.0 : -1.0) * step * std::ceil(i / 2.0);
            const double x = s.x() + 3.0 + shift;
            for (const QPointF b : {QPointF(x, s.y() - 3.0 - D), QPointF(x, s.y() + 3.0 + A)}) {
                const QRectF box = caption.boxOf(b, A, H);
                if (box.left() >= xl - 2.0 && box.right() <= xr + 2.0)
                    caption.candidates.push_back(b);
            }
        }
        const double yc = s.y() + (A - D) / 2.0;
        caption.candidates.emplace_back(xr + 6.0, yc);
        caption.candidates.emplace_back(xl - 6.0 - W, yc);
    }
    // What a caption could meet lies near its places, in a band along its line: a surveyed section has a line
    // and a box per point, and the captions meet few of them. The plain reference gathers them all.
    std::vector<QRectF> near;
    if (!plainPointPainting())
        for (const Caption &caption : captions) {
            double left = std::numeric_limits<double>::infinity(), right = -left, top = left, bottom = -left;
            for (const QPointF &c : caption.candidates) {
                const QRectF box = caption.boxOf(c, A, H);
                left = std::min(left, box.left());
                right = std::max(right, box.right());
                top = std::min(top, box.top());
                bottom = std::max(bottom, box.bottom());
            }
            // The margin keeps all that could touch a place, whatever the rounding of its edges.
            near.push_back(QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-2.0, -2.0, 2.0, 2.0));
        }

    std::vector<QLineF> lines;
    std::vector<QRectF> boxes;
    depthCaptionObstacles(captionFont, near, lines, boxes);
    // The upper-right boxes of the point numbers (the plain reference lists them among the boxes).
    struct NumberBox {
        QPointF at; // left end of the box's top
        double advance;
    };
    std::vector<NumberBox> numberBoxes;
    const QFontMetricsF numberMetrics(captionFont);
    const double numberAscent = numberMetrics.ascent(), numberHeight = numberMetrics.height();
    canvaspaint::NumberAdvance numberAdvance(numberMetrics);
    if (!plainPointPainting() && viewGroupOn(PointNumbers)) {
        const ScreenMapping toScreen = screenMapping();
        for (std::size_t k = 0; k < scene_.points.size(); ++k) {
            const QPointF s = toScreen(scene_.points[k]);
            const QPointF at(s.x() + 6.0, s.y() - 6.0 - numberAscent);
            bool reached = std::isnan(at.x()) || std::isnan(at.y());
            for (std::size_t b = 0; b < near.size() && !reached; ++b)
                reached =
                    at.x() <= near[b].right() && at.y() <= near[b].bottom() && near[b].top() <= at.y() + numberHeight;
            if (reached)
                numberBoxes.push_back({at, numberAdvance(QString::number(scene_.pointIds[k]))});
        }
    }
    auto numberMeets = [&](const NumberBox &n, const QRectF &box) {
        if (n.at.x() >= box.right() || n.at.y() >= box.bottom() || box.top() >= n.at.y() + numberHeight)
            return false;
        return QRectF(n.at, QSizeF(n.advance, numberHeight)).intersects(box);
    };
    const std::vector<QRectF> regionCaptions = regionCaptionBoxes();
    const std::vector<QRectF> bands = axisBands();
    // Each line's extent, so that a caption tries the clipping only on lines that come near it. The
    // margin keeps every line the clipping could find crossing the box.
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

    // Beside the plain reference, which tries every line and box on every place, each line, box and
    // number is filed under the columns of the widget its extent reaches, and a place tries those of its
    // own columns.
    const bool indexed = !plainPointPainting();
    ColumnIndex columns(width());
    if (indexed) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            columns.add(lines[i].x1(), lines[i].x2(), lines[i].y1(), lines[i].y2(), ColumnIndex::Line, i);
        for (std::size_t i = 0; i < boxes.size(); ++i)
            columns.add(boxes[i].left(), boxes[i].right(), boxes[i].top(), boxes[i].bottom(), ColumnIndex::Box, i);
        for (std::size_t i = 0; i < numberBoxes.size(); ++i) {
            const NumberBox &n = numberBoxes[i];
            columns.add(n.at.x(), n.at.x() + n.advance, n.at.y(), n.at.y(), ColumnIndex::Number, i);
        }
    }
    std::vector<QRectF> captionsPlaced; // beside the indexed boxes

    const QRectF widgetRect(0.0, 0.0, width(), height());
    painter.setFont(captionFont);
    painter.setPen(kDepthTextColour);
    for (const Caption &caption : captions) {
        auto meetsLine = [&](std::size_t i, const QRectF &box) {
            return lineBoxes[i].reaches(box) && lineCrossesBox(lines[i], box);
        };
        auto free = [&](const QRectF &box) {
            if (!widgetRect.contains(box))
                return false;
            if (indexed) {
                const bool met = columns.any(box.left(), box.right(), [&](ColumnIndex::Kind kind, std::size_t i) {
                    return kind == ColumnIndex::Line  ? meetsLine(i, box)
                           : kind == ColumnIndex::Box ? boxes[i].intersects(box)
                                                      : numberMeets(numberBoxes[i], box);
                });
                if (met)
                    return false;
                for (const QRectF &b : captionsPlaced)
                    if (b.intersects(box))
                        return false;
            } else {
                for (std::size_t i = 0; i < lines.size(); ++i)
                    if (meetsLine(i, box))
                        return false;
                for (const QRectF &b : boxes)
                    if (b.intersects(box))
                        return false;
            }
            for (const QRectF &b : regionCaptions)
                if (b.intersects(box))
                    return false;
            for (const QRectF &b : bands)
                if (overlapHeight(b, box) > 3.0)
                    return false;
            return true;
        };
        QPointF chosen = caption.candidates.front();
        for (const QPointF &c : caption.candidates)
            if (free(caption.boxOf(c, A, H))) {
                chosen = c;
                break;
            }
        labelText(painter, "depth", chosen, caption.text);
        (indexed ? captionsPlaced : boxes).push_back(caption.boxOf(chosen, A, H));
        painted_.depthLabelBoxes.push_back(caption.boxOf(chosen, A, H));
    }
    const double xh = 0.5 * (ground().front().first + ground().back().first);
    paintHandle(painter, keyOf(ObjectKind::DepthHandle, 0), worldToScreen(xh, analysis_.depthRange->first), 4.0,
                kDepthColour, kDepthTextColour);
    paintHandle(painter, keyOf(ObjectKind::DepthHandle, 1), worldToScreen(xh, analysis_.depthRange->second), 4.0,
                kDepthColour, kDepthTextColour);
}

// What the depth captions must not cover: lines and boxes already on the canvas. Given bands near the captions'
// places, only those whose extent meets one; given none, all.
void SlopeCanvas::depthCaptionObstacles(const QFont &captionFont, const std::vector<QRectF> &near,
                                        std::vector<QLineF> &lines, std::vector<QRectF> &boxes) const {
    auto meets = [&near](double left, double right, double top, double bottom) {
        if (near.empty())
            return true;
        for (const QRectF &band : near)
            if (left <= band.right() && right >= band.left() && top <= band.bottom() && bottom >= band.top())
                return true;
        return false;
    };
    // One with a NaN coordinate is kept: the plain tests are not sure to pass it by.
    auto lineNear = [&meets](QPointF a, QPointF b) {
        if (std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y()))
            return true;
        return meets(std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.y(), b.y()));
    };
    auto boxNear = [&meets](const QRectF &box) {
        if (std::isnan(box.left()) || std::isnan(box.right()) || std::isnan(box.top()) || std::isnan(box.bottom()))
            return true;
        return meets(std::min(box.left(), box.right()), std::max(box.left(), box.right()),
                     std::min(box.top(), box.bottom()), std::max(box.top(), box.bottom()));
    };
    const ScreenMapping toScreen = screenMapping();
    for (std::size_t i = 0; i + 1 < ground().size(); ++i) {
        const QPointF a = toScreen(ground()[i]), b = toScreen(ground()[i + 1]);
        if (lineNear(a, b))
            lines.emplace_back(a, b);
    }
    for (const PointList &outline : scene_.regionOutlines) {
        if (outline.empty())
            continue;
        const QPointF first = toScreen(outline.front());
        QPointF a = first;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const QPointF b = i + 1 < outline.size() ? toScreen(outline[i + 1]) : first;
            if (lineNear(a, b))
                lines.emplace_back(a, b);
            const QRectF corner(a - QPointF(5.0, 5.0), QSizeF(10.0, 10.0));
            if (boxNear(corner))
                boxes.push_back(corner);
            a = b;
        }
    }
    auto addOpen = [&](const QPolygonF &poly) {
        for (int i = 0; i + 1 < poly.size(); ++i)
            if (lineNear(poly[i], poly[i + 1]))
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
