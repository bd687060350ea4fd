// What an editing operation is about to do and what is selected: split-line and water-line
// previews, the drop target, the drawing preview or live-load guide, table highlights, the
// empty-project hint, selection marks with their hint, the rubber band and the snap mark.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include "widgets/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

using namespace canvaspaint;

// Draws hints over the canvas from state the functions here only read: they assign no canvas
// member themselves. Points are held in world coordinates and go through worldToScreen,
// screenPoint or screenPolyline when painted, while radii, offsets and pen widths are fixed
// pixels, so marks keep their size at any zoom. The rubber band alone uses its stored corners
// unconverted. The functions do not call one another; each tests its own state and draws nothing
// when that is empty. The last one does not save the painter, so its pen and brush stay set for
// whatever is painted next.
void SlopeCanvas::paintEditPreviews(QPainter &painter) {
    painter.save();
    const QColor split(214, 110, 0);
    if (editing_.splitLinePreview.size() >= 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(214, 110, 0, 45));
        // The pieces are filled before the split line so that the dashes lie on top. A piece with
        // fewer than three points encloses no area and is passed over.
        for (const PointList &piece : editing_.splitPieces)
            if (piece.size() >= 3)
                painter.drawPolygon(screenPolyline(piece), Qt::OddEvenFill);
        painter.setPen(QPen(split, 2.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(screenPolyline(editing_.splitLinePreview));
        if (editing_.splitMarker) {
            painter.setPen(plainPen(split, 1.6));
            painter.drawEllipse(screenPoint(*editing_.splitMarker), 6.0, 6.0);
        }
    }

    if (editing_.waterLinePreview.size() >= 2) {
        painter.setPen(QPen(QColor(31, 111, 208), 2.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(screenPolyline(editing_.waterLinePreview));
    }

    // The tests run left to right: a negative index means no target, and the upper bound must hold
    // before the outline is looked up to count its points.
    if (editing_.dropTargetRegion >= 0 && editing_.dropTargetRegion < static_cast<int>(scene_.regionOutlines.size()) &&
        scene_.regionOutlines[static_cast<std::size_t>(editing_.dropTargetRegion)].size() >= 3) {
        const QColor accent = tarvelo::theme::color(QStringLiteral("@accent"));
        painter.setPen(plainPen(accent, 2.5));
        QColor fill = accent;
        fill.setAlpha(70);
        painter.setBrush(fill);
        painter.drawPolygon(screenPolyline(scene_.regionOutlines[static_cast<std::size_t>(editing_.dropTargetRegion)]),
                            Qt::OddEvenFill);
    }

    if (!editing_.drawingPreview.empty()) {
        const QColor blue(0, 90, 220);
        // Without a ground line there is no surface to follow, so a live load then falls back to
        // the plain preview below.
        if (editing_.drawingPreviewAlongGround && !ground().empty()) {
            // A live load being drawn along the ground: its band follows the surface.
            const QColor guide(160, 40, 140);
            // The band runs from the first drawn point to the cursor. With no cursor both ends are
            // x0 and the length is zero.
            const double x0 = editing_.drawingPreview.front().first;
            const double c = editing_.previewCursor ? editing_.previewCursor->x() : x0;
            // The ends are sorted so that drawing leftwards works too: x0 = 12 and c = 5 give a =
            // 5 and b = 12, while the label keeps the drawing direction, 12.00 to 5.00 with 7.00
            // m.
            const double a = std::min(x0, c), b = std::max(x0, c);
            QPolygonF path;
            // Both ends are taken from the ground elevation at a and b, and the strict comparisons
            // below add just the vertices between them. With ground vertices at 0, 10 and 20 and a
            // band from 5 to 20, only the one at 10 is added, so the end at 20 is not doubled.
            path << worldToScreen(a, groundElevationAt(a));
            for (const auto &p : ground())
                if (p.first > a && p.first < b)
                    path << screenPoint(p);
            path << worldToScreen(b, groundElevationAt(b));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(plainPen(guide, 2.5));
            painter.drawPolyline(path);
            painter.setPen(QPen(guide, 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
            // Screen y grows downwards, so the negative shift puts the dashed copy 18 pixels above
            // the surface.
            painter.drawPolyline(path.translated(0.0, -18.0));
            painter.setPen(plainPen(guide, 1.0));
            const QPointF g0 = worldToScreen(x0, groundElevationAt(x0));
            const QPointF gc = worldToScreen(c, groundElevationAt(c));
            painter.drawLine(g0, g0 - QPointF(0.0, 36.0));
            painter.drawLine(gc, gc - QPointF(0.0, 36.0));
            painter.setPen(guide);
            labelText(painter, "live load guide", gc + QPointF(10.0, -40.0),
                      tr("x %1 \u2192 %2 (%3 m)").arg(x0, 0, 'f', 2).arg(c, 0, 'f', 2).arg(b - a, 0, 'f', 2));
        } else {
            const QPolygonF points = screenPolyline(editing_.drawingPreview);
            if (points.size() >= 2) {
                painter.setPen(QPen(blue, 1.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawPolyline(points);
            }
            if (editing_.previewCursor) {
                const QPointF cursor = worldToScreen(editing_.previewCursor->x(), editing_.previewCursor->y());
                painter.setPen(QPen(QColor(0, 90, 220, 130), 1.2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
                // Taking the last point relies on the test above that drawingPreview is not empty.
                // A single point is enough for this line, though not for the polyline.
                painter.drawLine(cursor, points.back());
                // The edge back to the first point shows the shape as it would close; with one
                // point it would merely repeat the line just drawn.
                if (editing_.drawingPreviewClosing && points.size() >= 2)
                    painter.drawLine(points.front(), cursor);
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 90, 220, 110));
                painter.drawEllipse(cursor, 3.0, 3.0);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(blue);
            for (const QPointF &p : points)
                painter.drawEllipse(p, 4.0, 4.0);
        }
    }
    painter.restore();
}

void SlopeCanvas::paintTableHighlight(QPainter &painter) {
    if (analysis_.tableHighlightPoints.empty() && analysis_.tableHighlightRows.empty())
        return;
    painter.save();
    painter.setPen(QPen(QColor(220, 30, 30), 2.4, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // A highlighted row is used as an index into regionOutlines, so rows outside that list are
    // skipped.
    for (int row : analysis_.tableHighlightRows)
        if (row >= 0 && row < static_cast<int>(scene_.regionOutlines.size()) &&
            scene_.regionOutlines[static_cast<std::size_t>(row)].size() >= 2)
            painter.drawPolygon(screenPolyline(scene_.regionOutlines[static_cast<std::size_t>(row)]));
    for (const WorldPoint &p : analysis_.tableHighlightPoints)
        painter.drawEllipse(screenPoint(p), 8.0, 8.0);
    painter.restore();
}

void SlopeCanvas::paintEmptyHint(QPainter &painter) {
    // A null rectangle means that no hint is to be shown.
    const QRect rect = emptyHintRect();
    if (rect.isNull())
        return;
    painter.save();
    QFont font = painter.font();
    const bool withDrawing = backgroundShown() && !background_.printed;
    if (!withDrawing) {
        font.setPointSizeF(11.0);
        painter.setFont(font);
        // On a narrow canvas the centred text reaches the axes; a light box under it keeps it legible.
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        const QString text = emptyHintText(false);
        // The measurement needs the same font, flags and rectangle as the drawText call below, or
        // the wrapped text would not match its box.
        const QRect textBox = painter.boundingRect(rect, flags, text).adjusted(-6, -4, 6, 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRoundedRect(textBox, 4, 4);
        painter.setPen(QColor(140, 140, 150));
        painter.drawText(rect, flags, text);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 215));
        painter.drawRect(rect);
        font.setPointSizeF(10.0);
        painter.setFont(font);
        painter.setPen(QColor(110, 110, 120));
        painter.drawText(rect.adjusted(8, 0, -8, 0), Qt::AlignCenter | Qt::TextWordWrap, emptyHintText(true));
    }
    painter.restore();
}

void SlopeCanvas::paintSelection(QPainter &painter) {
    if (selectedKeys.empty())
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(plainPen(QColor(0, 170, 210), 2.0));
    // Objects that meet in one place are counted once, by rounded pixel: two keys at (100.2, 50.0)
    // and (100.4, 50.0) both become (100, 50). Keys without a position get neither a ring nor a
    // count here.
    std::set<std::pair<long long, long long>> distinct;
    for (const ObjectKey &k : selectedKeys)
        if (const auto w = pointWorldPos(k.first, k.second)) {
            const QPointF s = worldToScreen(w->x(), w->y());
            painter.drawEllipse(s, 7.5, 7.5);
            distinct.emplace(std::llround(s.x()), std::llround(s.y()));
        }
    const int count = editing_.picking ? selectedObjectCount() : static_cast<int>(distinct.size());
    const QString text = tr("%1 selected: Delete removes, drag to move (Shift = lock axis)").arg(count);
    const QFont font = familyFont(painter.font(), 8.0);
    const QFontMetricsF m(font);
    // The top is set one ascent above y = 18, which puts the text baseline at 18 until a panel
    // pushes the box down.
    QRectF box(10.0, 18.0 - m.ascent(), m.horizontalAdvance(text), m.height());
    // Keep the hint off the window's floating panels.
    for (bool moved = true; moved;) {
        // Stepping below one panel can land the box on another already tested, so the passes
        // repeat until one moves nothing. A panel ending at y = 40 puts the top at 44.
        moved = false;
        for (const QRectF &r : fsLabelKeepOut)
            if (box.intersects(r)) {
                box.moveTop(r.bottom() + 4.0);
                moved = true;
            }
    }
    painter.setFont(font);
    painter.setPen(QColor(0, 130, 165));
    painter.drawText(QPointF(10.0, box.top() + m.ascent()), text);
    painter.restore();
}

void SlopeCanvas::paintRubberBandAndSnapMark(QPainter &painter) {
    if (editing_.rubberBandStart && rubberBandEnd) {
        painter.setPen(QPen(QColor(0, 150, 190), 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QColor(0, 150, 190, 30));
        // The drag may go left or up from its start; normalising keeps width and height positive.
        painter.drawRect(QRectF(*editing_.rubberBandStart, *rubberBandEnd).normalized());
    }
    if (backgroundHoverEnd && !background_.printed) {
        const QPointF s = worldToScreen(backgroundHoverEnd->x(), backgroundHoverEnd->y());
        QPolygonF diamond;
        diamond << QPointF(s.x(), s.y() - 6) << QPointF(s.x() + 6, s.y()) << QPointF(s.x(), s.y() + 6)
                << QPointF(s.x() - 6, s.y());
        painter.setPen(plainPen(QColor(230, 110, 0), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(diamond);
        painter.setPen(QColor(200, 90, 0));
        painter.drawText(QPointF(s.x() + 9.0, s.y() - 8.0), tr("line end (drawing)"));
    }
}
