// Search areas: the custom-shape and rectangular grids of circle centres, the depth lines with
// their captions, the block-search grids and the entry and exit ranges, with their handles.
// They show while results are hidden and look the same on paper.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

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

// A run of screen points (the ground, a region's outline, the numbered points) cut into blocks of consecutive
// points, each with the extent of its points: a box tries what stands at a block's points only when the
// block's extent, widened by what those things reach beyond their points, comes near it. A surveyed section
// has a point every few hundredths of a pixel, and the captions' places meet few of them.
struct PointRun {
    static constexpr std::size_t kBlock = 64;
    struct Extent {
        double left, top, right, bottom;
        bool everywhere; // a NaN coordinate: the plain tests are not sure to pass it by
        bool near(const QRectF &box, double reach) const {
            return everywhere || (left - reach <= box.right() && right + reach >= box.left() &&
                                  top - reach <= box.bottom() && bottom + reach >= box.top());
        }
    };
    std::vector<QPointF> points;
    std::vector<Extent> blocks; // block k: points k * kBlock to (k + 1) * kBlock, and the first of the next
    bool closed = false;        // the last point joins the first

    void build(const SlopeCanvas::ScreenMapping &toScreen, const SlopeCanvas::PointList &world, bool closedRun) {
        closed = closedRun;
        points.resize(world.size());
        for (std::size_t i = 0; i < world.size(); ++i)
            points[i] = toScreen(world[i]);
        measureBlocks();
    }
    void measureBlocks() {
        blocks.clear();
        for (std::size_t first = 0; first < points.size(); first += kBlock) {
            const std::size_t end = std::min(first + kBlock, points.size() - 1);
            Extent e{points[first].x(), points[first].y(), points[first].x(), points[first].y(), false};
            auto take = [&e](QPointF p) {
                e.everywhere = e.everywhere || std::isnan(p.x()) || std::isnan(p.y());
                e.left = std::min(e.left, p.x());
                e.right = std::max(e.right, p.x());
                e.top = std::min(e.top, p.y());
                e.bottom = std::max(e.bottom, p.y());
            };
            take(points[first]);
            for (std::size_t i = first + 1; i <= end; ++i)
                take(points[i]);
            if (closed && first + kBlock >= points.size())
                take(points.front());
            blocks.push_back(e);
        }
    }
    std::size_t lineCount() const { return closed ? points.size() : (points.empty() ? 0 : points.size() - 1); }
    QLineF line(std::size_t i) const { return QLineF(points[i], points[i + 1 < points.size() ? i + 1 : 0]); }

    // Whether met(i) holds for one of the points (or lines from them) in a block that comes within reach of box.
    template <class Met> bool any(const QRectF &box, double reach, std::size_t count, Met &&met) const {
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            if (!blocks[k].near(box, reach))
                continue;
            for (std::size_t i = k * kBlock, end = std::min((k + 1) * kBlock, count); i < end; ++i)
                if (met(i))
                    return true;
        }
        return false;
    }
};

// Whether a line crosses a caption's box; the clipping is tried only on lines whose extent comes near it. The
// margin keeps every line the clipping could find crossing the box.
bool meetsLine(const QLineF &l, const QRectF &box) {
    constexpr double margin = 1e-6;
    return std::max(l.x1(), l.x2()) >= box.left() - margin && std::min(l.x1(), l.x2()) <= box.right() + margin &&
           std::max(l.y1(), l.y2()) >= box.top() - margin && std::min(l.y1(), l.y2()) <= box.bottom() + margin &&
           SlopeCanvas::lineCrossesBox(l, box);
}

// The runs the depth captions are placed among.
struct CaptionRuns {
    PointRun ground, numbered;
    std::vector<PointRun> outlines;
};

} // namespace

void SlopeCanvas::paintSearchAreas(QPainter &painter) {
    paintSearchAreasWith(painter, &SlopeCanvas::paintDepthRange);
}

// The plain reference: every depth caption tested against every line, corner and number.
void SlopeCanvas::paintSearchAreasPlain(QPainter &painter) {
    paintSearchAreasWith(painter, &SlopeCanvas::paintDepthRangePlain);
}

void SlopeCanvas::paintSearchAreasWith(QPainter &painter, DepthRangePaint paintDepth) {
    if (!viewGroupOn(GridAndRadius))
        return;
    painter.save();
    const QFont captionFont = familyFont(painter.font(), 8.0);
    paintSearchGrids(painter, captionFont);
    if (analysis_.depthRange && !ground().empty())
        (this->*paintDepth)(painter, captionFont);
    paintSearchMarks(painter);
    painter.restore();
}

// The grids of circle centres, painted before the depth range.
void SlopeCanvas::paintSearchGrids(QPainter &painter, const QFont &captionFont) {
    if (analysis_.gridPolygon.size() >= 3)
        paintGridPolygon(painter, captionFont);
    if (analysis_.gridBounds)
        paintGridRectangle(painter, captionFont);
}

// The block grids and the entry and exit ranges, painted after the depth range.
void SlopeCanvas::paintSearchMarks(QPainter &painter) {
    if (!analysis_.blockGrids.empty())
        paintBlockGrids(painter);
    paintEntryExitRanges(painter);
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

// The two depth lines across the section, and their captions' places in the order they are tried: above and below
// the line at its middle, then along the line both ways, then beyond either end.
SlopeCanvas::DepthCaptions SlopeCanvas::paintDepthLines(QPainter &painter, const QFont &captionFont) {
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

    const QFontMetrics m(captionFont);
    DepthCaptions depth;
    const int A = depth.ascent = m.ascent(), D = m.descent(), H = depth.height = m.height();
    const double elevations[2] = {analysis_.depthRange->first, analysis_.depthRange->second};
    depth.captions = {DepthCaption{tr("Min depth Y"), 0, {}}, DepthCaption{tr("Max depth Y"), 0, {}}};
    for (int k = 0; k < 2; ++k) {
        DepthCaption &caption = depth.captions[std::size_t(k)];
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
    return depth;
}

// The depth range with its captions among the ground, the outlines and the point numbers kept in runs of blocks.
void SlopeCanvas::paintDepthRange(QPainter &painter, const QFont &captionFont) {
    const DepthCaptions depth = paintDepthLines(painter, captionFont);
    CaptionRuns runs;
    const QFontMetricsF numberMetrics(captionFont);
    const double numberAscent = numberMetrics.ascent(), numberHeight = numberMetrics.height();
    canvaspaint::NumberAdvance numberAdvance(numberMetrics);
    canvaspaint::NumberText numberText;
    const bool numbers = viewGroupOn(PointNumbers);
    const ScreenMapping toScreen = screenMapping();
    runs.ground.build(toScreen, ground(), false);
    runs.outlines.resize(scene_.regionOutlines.size());
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r)
        runs.outlines[r].build(toScreen, scene_.regionOutlines[r], true);
    if (numbers)
        runs.numbered.build(toScreen, scene_.points, false);
    for (QPointF &p : runs.numbered.points)
        p = QPointF(p.x() + 6.0, p.y() - 6.0 - numberAscent); // the left end of the number box's top
    runs.numbered.measureBlocks();
    // A number's text is measured only when a caption's place comes near its block.
    const std::size_t numberBlocks = runs.numbered.blocks.size();
    std::vector<double> advances(numbers ? runs.numbered.points.size() : 0);
    std::vector<char> blockMeasured(numbers ? numberBlocks : 0, 0);
    std::vector<double> blockRight(numbers ? numberBlocks : 0, 0.0);
    auto numberMeets = [&](QPointF at, double advance, const QRectF &box) {
        if (at.x() >= box.right() || at.y() >= box.bottom() || box.top() >= at.y() + numberHeight)
            return false;
        return QRectF(at, QSizeF(advance, numberHeight)).intersects(box);
    };
    // Whether anything of the runs meets the box; the reach widens a block's extent by what its things reach
    // beyond their points, and by a margin past any rounding.
    auto runsMeet = [&](const QRectF &box) {
        const PointRun &g = runs.ground;
        if (g.any(box, 1.0, g.lineCount(), [&](std::size_t i) { return meetsLine(g.line(i), box); }))
            return true;
        for (const PointRun &o : runs.outlines) {
            if (o.any(box, 1.0, o.lineCount(), [&](std::size_t i) { return meetsLine(o.line(i), box); }))
                return true;
            if (o.any(box, 7.0, o.points.size(), [&](std::size_t i) {
                    return QRectF(o.points[i] - QPointF(5.0, 5.0), QSizeF(10.0, 10.0)).intersects(box);
                }))
                return true;
        }
        return false;
    };
    auto numbersMeet = [&](const QRectF &box) {
        if (!numbers)
            return false;
        const PointRun &n = runs.numbered;
        for (std::size_t k = 0; k < numberBlocks; ++k) {
            const PointRun::Extent &e = n.blocks[k];
            if (!e.everywhere && !(e.left - 1.0 <= box.right() && e.top - 1.0 <= box.bottom() &&
                                   box.top() <= e.bottom + numberHeight + 1.0))
                continue;
            const std::size_t first = k * PointRun::kBlock, end = std::min(first + PointRun::kBlock, n.points.size());
            if (!blockMeasured[k]) {
                blockMeasured[k] = 1;
                blockRight[k] = -std::numeric_limits<double>::infinity();
                for (std::size_t i = first; i < end; ++i) {
                    advances[i] = numberAdvance(numberText(scene_.pointIds[i]));
                    blockRight[k] = std::max(blockRight[k], n.points[i].x() + advances[i]);
                }
            }
            if (!e.everywhere && !(blockRight[k] + 1.0 >= box.left()))
                continue;
            for (std::size_t i = first; i < end; ++i)
                if (numberMeets(n.points[i], advances[i], box))
                    return true;
        }
        return false;
    };

    placeDepthCaptions(painter, depth, captionFont,
                       [&](const QRectF &box) { return runsMeet(box) || numbersMeet(box); });
}

// The plain reference of paintDepthRange: every line, corner and number listed among the lines and boxes.
void SlopeCanvas::paintDepthRangePlain(QPainter &painter, const QFont &captionFont) {
    const DepthCaptions depth = paintDepthLines(painter, captionFont);
    std::vector<QLineF> lines;
    std::vector<QRectF> boxes;
    depthCaptionObstaclesPerPoint(captionFont, lines, boxes);
    placeDepthCaptions(painter, depth, captionFont, [&](const QRectF &box) {
        return std::any_of(lines.begin(), lines.end(), [&](const QLineF &l) { return meetsLine(l, box); }) ||
               std::any_of(boxes.begin(), boxes.end(), [&](const QRectF &b) { return b.intersects(box); });
    });
}

// Each depth caption at the first of its places where nothing else is drawn (meetsRuns: what the caller keeps of the
// section apart from the lines and boxes listed here), then the handles of the depth lines.
void SlopeCanvas::placeDepthCaptions(QPainter &painter, const DepthCaptions &depth, const QFont &captionFont,
                                     const std::function<bool(const QRectF &)> &meetsRuns) {
    std::vector<QLineF> lines;
    std::vector<QRectF> boxes;
    depthCaptionObstacles(lines, boxes);
    const std::vector<QRectF> regionCaptions = regionCaptionBoxes();
    const std::vector<QRectF> bands = axisBands();
    const QRectF widgetRect(0.0, 0.0, width(), height());
    painter.setFont(captionFont);
    painter.setPen(kDepthTextColour);
    for (const DepthCaption &caption : depth.captions) {
        auto free = [&](const QRectF &box) {
            if (!widgetRect.contains(box))
                return false;
            for (const QLineF &l : lines)
                if (meetsLine(l, box))
                    return false;
            for (const QRectF &b : boxes)
                if (b.intersects(box))
                    return false;
            if (meetsRuns(box))
                return false;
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
            if (free(caption.boxOf(c, depth.ascent, depth.height))) {
                chosen = c;
                break;
            }
        labelText(painter, "depth", chosen, caption.text);
        boxes.push_back(caption.boxOf(chosen, depth.ascent, depth.height));
        painted_.depthLabelBoxes.push_back(caption.boxOf(chosen, depth.ascent, depth.height));
    }
    const double xh = 0.5 * (ground().front().first + ground().back().first);
    paintHandle(painter, keyOf(ObjectKind::DepthHandle, 0), worldToScreen(xh, analysis_.depthRange->first), 4.0,
                kDepthColour, kDepthTextColour);
    paintHandle(painter, keyOf(ObjectKind::DepthHandle, 1), worldToScreen(xh, analysis_.depthRange->second), 4.0,
                kDepthColour, kDepthTextColour);
}

// What a depth caption keeps off besides the section: the slip surface shown and the labels drawn so far.
void SlopeCanvas::depthCaptionObstacles(std::vector<QLineF> &lines, std::vector<QRectF> &boxes) const {
    auto addOpen = [&](const QPolygonF &poly) {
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
    for (const DrawnLabel &d : painted_.drawnLabels)
        boxes.push_back(d.box);
}

// The section a depth caption keeps off, line by line and point by point: the ground, the outlines with their
// corners' handles, and the point numbers shown.
void SlopeCanvas::depthCaptionObstaclesPerPoint(const QFont &captionFont, std::vector<QLineF> &lines,
                                                std::vector<QRectF> &boxes) const {
    for (std::size_t i = 0; i + 1 < ground().size(); ++i)
        lines.emplace_back(screenPoint(ground()[i]), screenPoint(ground()[i + 1]));
    for (const PointList &outline : scene_.regionOutlines) {
        for (std::size_t i = 0; i < outline.size(); ++i) {
            lines.emplace_back(screenPoint(outline[i]), screenPoint(outline[(i + 1) % outline.size()]));
            boxes.emplace_back(screenPoint(outline[i]) - QPointF(5.0, 5.0), QSizeF(10.0, 10.0));
        }
    }
    if (viewGroupOn(PointNumbers)) {
        const QFontMetricsF m(captionFont);
        for (std::size_t k = 0; k < scene_.points.size(); ++k) {
            const QPointF s = screenPoint(scene_.points[k]);
            boxes.emplace_back(s.x() + 6.0, s.y() - 6.0 - m.ascent(),
                               m.horizontalAdvance(QString::number(scene_.pointIds[k])), m.height());
        }
    }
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

// Each entry or exit range as a thick line with a dot at each point the search takes on it.
void SlopeCanvas::paintEntryExitRanges(QPainter &painter) {
    for (const EntryExitOverlay &r : analysis_.entryExitRanges) {
        const QPointF p1 = worldToScreen(r.x1, r.y1), p2 = worldToScreen(r.x2, r.y2);
        painter.setPen(plainPen(kRangeColour, 3.0));
        if (r.path.size() >= 2) {
            QPolygonF line;
            for (const auto &[x, y] : r.path)
                line << worldToScreen(x, y);
            painter.drawPolyline(line);
        } else {
            painter.drawLine(p1, p2);
        }
        painter.setPen(plainPen(kRangeColour, 1.0));
        painter.setBrush(kRangeColour);
        if (!r.points.empty()) {
            for (const auto &[x, y] : r.points)
                painter.drawEllipse(worldToScreen(x, y), 3.2, 3.2);
        } else if (r.divisions >= 1) {
            for (int q = 0; q <= r.divisions; ++q)
                painter.drawEllipse(p1 + (p2 - p1) * (double(q) / r.divisions), 3.2, 3.2);
        } else {
            painter.drawEllipse(p1, 3.2, 3.2);
        }
    }
}
