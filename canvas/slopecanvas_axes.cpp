// The drawn dimension axes (ticks, numbers, titles, arrows, the origin handle) and the origin
// marker of the world point (0, 0). Ranges, steps and bands are resolved in slopecanvas_view.cpp
// so that hit testing and label placement see the same axes as the painting.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace canvaspaint;
using tarvelo::ObjectKind;

namespace {

// Paints the dimension axes and, on its own, the marker of the world origin; both depend on the
// Axes view group. paintAxes takes the resolved range and steps from drawnAxes, maps the three
// axis corners to the screen and draws the x axis, then the y axis, then the origin handle over
// their meeting point. The y numbers are measured before they are drawn, because the widest one
// decides how far left the rotated title goes. Sizes such as tick lengths and gaps are in screen
// units, so they do not scale with the world.
void drawAxisArrow(QPainter &painter, QPointF from, QPointF tip) {
    painter.drawLine(from, tip);
    const QPointF back = from - tip;
    const double length = std::hypot(back.x(), back.y());
    // With both points together there is no direction to divide out, so the head is skipped.
    if (length < 1e-9)
        return;
    // d points from the tip back along the shaft and n across it. For from (80, 50) and tip (100,
    // 50), d is (-1, 0), n is (0, -4), and the rear corners are (91, 46) and (91, 54).
    const QPointF d = back / length;
    const QPointF n = 4.0 * QPointF(-d.y(), d.x());
    QPolygonF head;
    head << tip << tip + 9.0 * d + n << tip + 9.0 * d - n;
    // Copied before Qt::NoPen replaces the pen, since the head is filled with the line's colour.
    const QPen pen = painter.pen();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.color());
    painter.drawPolygon(head);
    painter.restore();
}

} // namespace

void SlopeCanvas::paintAxes(QPainter &painter) {
    if (!axes_.visible || !viewGroupOn(Axes))
        return;
    const auto [xStep, yStep, ox, oy, xTop, yTop] = drawnAxes();

    painter.save();
    painter.setPen(plainPen(QColor(60, 60, 60), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.setFont(familyFont(painter.font(), axes_.fontSize));
    const QFontMetrics numberMetrics(axisNumberFont());
    const int fh = numberMetrics.height();
    const QPointF origin = worldToScreen(ox, oy);
    const QPointF xEnd = worldToScreen(xTop, oy);
    const QPointF yEnd = worldToScreen(ox, yTop);
    const auto tips = axisArrowTips();

    if (xStep > 0.0) {
        const int every = axisLabelEvery(xStep, false, ox, xTop);
        // Ticks sit on multiples of the step, not on offsets from the axis origin: ox = 3 with
        // step 5 starts at 5, and ox = -7 starts at -5.
        double v = std::ceil(ox / xStep) * xStep;
        // The tolerance keeps a last tick that repeated addition has pushed just past xTop; the
        // count bounds the loop when the step is tiny.
        for (int i = 0; v <= xTop + 1e-6 && i < kMaxAxisTicks; ++i, v += xStep) {
            const QPointF p = worldToScreen(v, oy);
            painter.drawLine(p, p + QPointF(0.0, 5.0));
            if (!axisTickNumbered(v, xStep, every))
                continue;
            const QString text = axisNumberText(v, xStep);
            const double w = numberMetrics.horizontalAdvance(text) + 10.0;
            drawAxisNumber(painter, "x tick", QRectF(p.x() - w / 2.0, p.y() + 6.0, w, fh + 4.0),
                           Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
    painter.drawLine(origin, xEnd);
    if (tips)
        drawAxisArrow(painter, xEnd, tips->first);
    // The title row starts below the number row: with fh = 14 the number boxes end 24 below the
    // axis and the title starts at 26.
    labelText(painter, "x title", QRectF(origin.x(), origin.y() + 6.0 + fh + 6.0, xEnd.x() - origin.x(), fh + 4.0),
              Qt::AlignHCenter | Qt::AlignTop, axes_.xTitle);

    // Values are gathered first and drawn later, because the right-aligned number boxes share one
    // width.
    std::vector<double> yNumbers;
    std::vector<double> yTicks;
    if (yStep > 0.0) {
        const int every = axisLabelEvery(yStep, true, oy, yTop);
        double v = std::ceil(oy / yStep) * yStep;
        for (int i = 0; v <= yTop + 1e-6 && i < kMaxAxisTicks; ++i, v += yStep) {
            yTicks.push_back(v);
            if (axisTickNumbered(v, yStep, every))
                yNumbers.push_back(v);
        }
    }
    int u = 0;
    for (double v : yNumbers)
        u = std::max(u, numberMetrics.horizontalAdvance(axisNumberText(v, yStep)) + 6);
    for (double v : yTicks) {
        const QPointF p = worldToScreen(ox, v);
        painter.drawLine(p, p - QPointF(5.0, 0.0));
        // Exact comparison works here because both lists hold copies of the same doubles, in
        // ascending order.
        if (!std::binary_search(yNumbers.begin(), yNumbers.end(), v))
            continue;
        drawAxisNumber(painter, "y tick", QRectF(p.x() - 5.0 - u, p.y() - fh / 2.0, u, fh),
                       Qt::AlignRight | Qt::AlignVCenter, axisNumberText(v, yStep));
    }
    painter.drawLine(yEnd, origin);
    if (tips)
        drawAxisArrow(painter, yEnd, tips->second);

    painter.save();
    // The title is centred on the axis, left of the number column. After the rotation local x runs
    // up the screen, so length is the title's width along the axis.
    painter.translate(origin.x() - (u + 5.0 + fh), (origin.y() + yEnd.y()) / 2.0);
    painter.rotate(-90.0);
    const double length = std::max(120.0, origin.y() - yEnd.y());
    labelText(painter, "y title", QRectF(-length / 2.0, -fh / 2.0 - 2.0, length, fh + 4.0), Qt::AlignCenter,
              axes_.yTitle);
    painter.restore();

    // The axis-origin handle.
    const ObjectKey key = keyOf(ObjectKind::AxisOrigin, 0);
    double radius = 4.0;
    QColor fill(60, 60, 60);
    // A pressed handle takes precedence over a hovered one.
    if (pressedKey && *pressedKey == key) {
        radius = 6.0;
        fill = kPressedColour;
    } else if (editing_.hoverKey && *editing_.hoverKey == key) {
        radius = 5.5;
        fill = kHoveredColour;
    }
    painter.setPen(plainPen(QColor(30, 30, 30), 1.0));
    painter.setBrush(fill);
    painter.drawEllipse(origin, radius, radius);
    painter.restore();
}

void SlopeCanvas::paintOriginMarker(QPainter &painter) {
    if (!view_.originMarkerVisible || !viewGroupOn(Axes))
        return;
    const QPointF o = worldToScreen(0.0, 0.0);
    // The marker is still drawn with its origin up to 40 outside the widget, because its 46 long
    // arms can reach into view.
    if (!QRect(0, 0, width(), height()).adjusted(-40, -40, 40, 40).contains(o.toPoint()))
        return;
    const QColor red(190, 60, 50), green(50, 140, 60);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(plainPen(red, 1.4));
    painter.drawLine(o, o + QPointF(46.0, 0.0));
    painter.setPen(plainPen(green, 1.4));
    painter.drawLine(o, o + QPointF(0.0, -46.0));
    painter.setPen(plainPen(QColor(70, 70, 75), 1.2));
    painter.drawRect(QRectF(o + QPointF(0.0, -7.0), QSizeF(7.0, 7.0)));
    deferPlainLabel(painter, "origin", QStringLiteral("X"), o + QPointF(49.0, 4.0), red);
    deferPlainLabel(painter, "origin", QStringLiteral("Y"), o + QPointF(4.0, -49.0), green);
    painter.restore();
}
