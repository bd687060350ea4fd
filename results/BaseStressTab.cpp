/*
 * Draws effective normal stress and pore pressure as bars on the slice bases, with the line of
 * thrust over them, and words the same data as a summary paragraph. The tab moves polygons, slices
 * and thrust points into the graph, which derives the bars, and then reads them back from it to
 * write the text. Painting works out the metre-to-pixel mapping, the bar scale, the visible area
 * and the edge arrows and keeps them in members. Hit tests and tooltips read those members, so
 * they answer for the picture last painted. Zooming and panning change only the view state and ask
 * for a repaint.
 */
#include "results/BaseStressTab.h"

#include "results/AlongSurface.h"

#include "widgets/Preferences.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using tarvelo::BaseBar;
using tarvelo::SliceForceData;
using tarvelo::ThrustPoint;

namespace {

const QColor kSigmaColour(0x1f, 0x6f, 0xb2);
const QColor kTensionColour(0xc0, 0x10, 0x10);
const QColor kUColour(0x2a, 0xa8, 0xc4);
const QColor kGrey(0x90, 0x90, 0x90);
// Limits of the zoom relative to the fitted view, where 1 shows the whole frame.
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 200.0;

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

// Six decimals; a value that rounds to nothing is zero (never "-0.000000"), one that is not finite
// is left out.
QString tipNumber(double v) {
    if (!std::isfinite(v))
        return QString();
    // Half a unit of the sixth decimal: -4e-7 would print as a signed zero, while 6e-7 still shows
    // as 0.000001.
    if (std::fabs(v) < 5e-7)
        v = 0.0;
    return QString::number(v, 'f', 6);
}

// Projects p on the line through a and b and clamps the foot to the segment, so past an end the
// distance is to that end. With a (0, 0), b (10, 0) and p (13, 4), t is 1.3, clamped to 1, and the
// result is 5. A segment without length counts as the point a, which avoids dividing by zero.
double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0.0 ? QPointF::dotProduct(p - a, ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace

BaseStressWidget::BaseStressWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("baseStressGraph"));
    setMinimumSize(160, 120);
    setCursor(Qt::OpenHandCursor);
}

// Replaces the data and goes back to the fitted view, but keeps what is switched on. The
// sliding-mass outline is not made here: paintEvent derives it from the slices.
void BaseStressWidget::setData(QVector<QPolygonF> polygons, std::vector<SliceForceData> slices,
                               std::vector<ThrustPoint> thrust) {
    polygons_ = std::move(polygons);
    slices_ = std::move(slices);
    thrust_ = std::move(thrust);
    // Reads the member because the parameter has been moved from. tipAt takes a bar's index as its
    // slice's index, so both lists must keep the same order.
    bars_ = tarvelo::baseStressBars(slices_);
    message_.clear();
    zoom_ = 1.0;
    panX_ = panY_ = 0.0;
    update();
}

// Empty bars are what make paintEvent show the message, sliceAt find nothing and a drag not start.
// Zoom and pan stay as they are until setData resets them.
void BaseStressWidget::clear(const QString &message) {
    polygons_.clear();
    slices_.clear();
    massOutline_.clear();
    bars_.clear();
    thrust_.clear();
    message_ = message;
    update();
}

// The switch also governs hit tests: sliceAt passes over a hidden bar, though the slice can still
// be found by its base line.
void BaseStressWidget::setShowSigma(bool on) {
    showSigma_ = on;
    update();
}

void BaseStressWidget::setShowU(bool on) {
    showU_ = on;
    update();
}

void BaseStressWidget::setShowThrust(bool on) {
    showThrust_ = on;
    update();
}

// paintEvent puts a point at centre + offset * zoom + pan, so the pan must make up for what the
// zoom moves. With zoom 1, no pan, factor 1.25 and p 100 px right of the centre, r is 1.25 and the
// pan becomes -25: the point goes to 125 - 25 = 100 again. The negated test also turns away NaN.
void BaseStressWidget::zoomAtPoint(QPointF p, double factor) {
    if (!(factor > 0.0))
        return;
    // Until a paint has set the plot area there is none to take the centre of, so the widget's own
    // centre stands in.
    const QPointF centre =
        plot_.width() > 0.0 && plot_.height() > 0.0 ? plot_.center() : QPointF(width() / 2.0, height() / 2.0);
    const double next = std::clamp(zoom_ * factor, kMinZoom, kMaxZoom);
    // Taken from the clamped zoom, not from factor: at a limit r is 1 and the pan stays put
    // instead of drifting with each further step.
    const double r = next / zoom_;
    panX_ = (p.x() - centre.x()) * (1.0 - r) + panX_ * r;
    panY_ = (p.y() - centre.y()) * (1.0 - r) + panY_ * r;
    zoom_ = next;
    update();
}

// Zooming at the centre only multiplies the pan by the step. The steps 1.25 and 0.8 are
// reciprocal, so in and then out gives the same view back unless a limit was met.
void BaseStressWidget::zoomIn() {
    const QPointF centre =
        plot_.width() > 0.0 && plot_.height() > 0.0 ? plot_.center() : QPointF(width() / 2.0, height() / 2.0);
    zoomAtPoint(centre, 1.25);
}

void BaseStressWidget::zoomOut() {
    const QPointF centre =
        plot_.width() > 0.0 && plot_.height() > 0.0 ? plot_.center() : QPointF(width() / 2.0, height() / 2.0);
    zoomAtPoint(centre, 0.8);
}

// Sets exactly 1 and 0, the values paintEvent compares with to know that the whole frame is shown.
void BaseStressWidget::zoomToExtent() {
    zoom_ = 1.0;
    panX_ = panY_ = 0.0;
    update();
}

// Section y grows upward and widget y downward, hence the subtraction from the frame's highest y.
// With left 10, top 50, 4 px per metre and origin (20, 30), the point (15, 45) lands on (40, 50).
// The mapping is that of the last paint.
QPointF BaseStressWidget::toPixel(double x, double y) const {
    return QPointF((x - frameLeft_) * pixelsPerMetre_ + originX_, (frameTop_ - y) * pixelsPerMetre_ + originY_);
}

// The bar's outline, d metres from the base along its normal: positive d reaches into the mass,
// negative d away from it. Callers divide a stress by the scale first, so 60 kPa at 20 kPa per
// metre gives d = 3. The corners run round the quad so that its sides do not cross.
QPolygonF BaseStressWidget::barQuad(const BaseBar &bar, double d) const {
    QPolygonF quad;
    quad << toPixel(bar.startX, bar.startY) << toPixel(bar.endX, bar.endY)
         << toPixel(bar.endX + d * bar.normalX, bar.endY + d * bar.normalY)
         << toPixel(bar.startX + d * bar.normalX, bar.startY + d * bar.normalY);
    return quad;
}

// Half the largest stress, by magnitude so that tension counts too, rounded to 1, 2, 5 or 10 times
// a power of ten. A largest value of 130 gives v = 65, n = 10 and ratio 6.5, so the bar stands for
// 50 kPa. Without a usable stress it is 1, which keeps the logarithm away from zero.
double BaseStressWidget::scaleBarValue(const std::vector<BaseBar> &bars) {
    double largest = 0.0;
    for (const BaseBar &bar : bars)
        largest = std::max({largest, std::fabs(bar.sigma), std::fabs(bar.u)});
    const double v = largest / 2.0;
    if (!(v > 0.0) || !std::isfinite(v))
        return 1.0;
    const double n = std::pow(10.0, std::floor(std::log10(v)));
    const double ratio = v / n;
    // The thresholds lie midway between neighbouring round values: 7.5 between 5 and 10, 3.5
    // between 2 and 5, 1.5 between 1 and 2.
    if (ratio >= 7.5)
        return n * 10.0;
    if (ratio >= 3.5)
        return n * 5.0;
    if (ratio >= 1.5)
        return n * 2.0;
    return n;
}

// Index of the bar under the widget point p, or -1. The first drawn bar that holds p wins at once,
// even if an earlier slice's base was near; failing that, the nearest base counts.
int BaseStressWidget::sliceAt(QPointF p) const {
    if (bars_.empty() || !(pixelsPerMetre_ > 0.0))
        return -1;
    int nearest = -1;
    // A base must be closer than 6 pixels. As this is measured on screen, the reach stays the same
    // at any zoom.
    double nearestDistance = 6.0;
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        const BaseBar &bar = bars_[i];
        // The conditions and offsets match those in paintEvent and must change with them, or tips
        // would answer for bars that are not drawn.
        if (showSigma_ && bar.sigma != 0.0 && scale_ > 0.0 &&
            barQuad(bar, bar.sigma / scale_).containsPoint(p, Qt::OddEvenFill))
            return int(i);
        if (showU_ && bar.u > 0.0 && scale_ > 0.0 && barQuad(bar, -bar.u / scale_).containsPoint(p, Qt::OddEvenFill))
            return int(i);
        const double d = distanceToSegment(p, toPixel(bar.startX, bar.startY), toPixel(bar.endX, bar.endY));
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = int(i);
        }
    }
    return nearest;
}

// The placement is asked for only when the point has a height; a point inside the mass gets no
// remark.
QString BaseStressWidget::thrustText(const ThrustPoint &point, bool edge) const {
    QString text = tr("Line of thrust at x %1 m: y %2 m").arg(tipNumber(point.x), tipNumber(point.y));
    if (point.hasY) {
        const tarvelo::ThrustPlacement placement = tarvelo::thrustPlacement(point);
        if (placement == tarvelo::ThrustOutside)
            text += tr(" (outside the mass, counted)");
        else if (placement == tarvelo::ThrustJustOutside)
            text += tr(" (just outside, not counted)");
    }
    if (edge)
        text += tr("\nbeyond the chart's edge: zoom out to see it");
    return text;
}

// Looks for an edge arrow first, then a thrust marker, then a slice, since the arrows and markers
// lie on top of the bars and are much smaller targets.
QString BaseStressWidget::tipAt(QPointF p) const {
    if (showThrust_ && pixelsPerMetre_ > 0.0) {
        for (const EdgeArrow &arrow : edgeArrows_) {
            // The arrows date from the last paint while the thrust points may have been cleared or
            // replaced since, so the index is checked before use.
            if (arrow.index < thrust_.size() && std::hypot(arrow.tipX - p.x(), arrow.tipY - p.y()) <= 9.0)
                return thrustText(thrust_[arrow.index], true);
        }
        for (const ThrustPoint &point : thrust_) {
            if (!point.hasY)
                continue;
            const QPointF at = toPixel(point.x, point.y);
            // Points outside the visible area have no marker to hover over; their arrows answer
            // for them.
            if (visible_.contains(at) && std::hypot(at.x() - p.x(), at.y() - p.y()) <= 5.0)
                return thrustText(point, false);
        }
    }
    const int index = sliceAt(p);
    if (index < 0 || std::size_t(index) >= slices_.size())
        return QString();
    const SliceForceData &s = slices_[std::size_t(index)];
    QString text =
        tr("Slice %1\nx %2 to %3 m\nσ′ %4 kPa\nu %5 kPa")
            .arg(s.slice)
            .arg(tipNumber(s.topLeftX), tipNumber(s.topRightX), tipNumber(s.normalStress - s.u), tipNumber(s.u));
    if (showThrust_) {
        // Thrust points are matched to the slice's two sides by x, with a small tolerance instead
        // of exact equality. Sides without a drawn point add no line.
        for (const double x : {s.topLeftX, s.topRightX}) {
            for (const ThrustPoint &point : thrust_) {
                if (point.hasY && std::fabs(point.x - x) <= 1e-6)
                    text += tr("\nline of thrust at x %1: y %2 m").arg(tipNumber(x), tipNumber(point.y));
            }
        }
    }
    return text;
}

bool BaseStressWidget::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString text = tipAt(help->pos());
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, this);
        } else {
            QToolTip::hideText();
            // An ignored help event can travel on to the parent widget, which may have a tip of
            // its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

// Starts a pan only when there is a graph to move; other presses take the default path.
void BaseStressWidget::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !bars_.empty()) {
        dragging_ = true;
        lastMouse_ = event->position();
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

// The pan is kept in widget pixels, so the graph follows the pointer one to one at any zoom. Each
// move adds only the step since the previous one, which is why the last position must be updated
// every time.
void BaseStressWidget::mouseMoveEvent(QMouseEvent *event) {
    if (dragging_) {
        const QPointF now = event->position();
        panX_ += now.x() - lastMouse_.x();
        panY_ += now.y() - lastMouse_.y();
        lastMouse_ = now;
        update();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void BaseStressWidget::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        setCursor(Qt::OpenHandCursor);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// The two factors are reciprocal, so a step in and a step out at the same point cancel out, short
// of the zoom limits.
void BaseStressWidget::wheelEvent(QWheelEvent *event) {
    // One step per event, whatever the delta.
    zoomAtPoint(event->position(), event->angleDelta().y() > 0 ? 1.0 / 0.9 : 0.9);
    event->accept();
}

// Works out the view anew on each paint, so a resize needs no handling of its own. The mapping
// members must be set before the first toPixel or barQuad call, as both read them.
void BaseStressWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor text = pal.color(QPalette::Text);
    const QBrush background = pal.brush(QPalette::Base);
    const QColor mid = pal.color(QPalette::Mid);
    painter.fillRect(rect(), background);

    if (bars_.empty()) {
        painter.setPen(text);
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }

    // Also sets the bar scale that the bars, the scale bar and sliceAt divide by.
    const QRectF frame = tarvelo::baseStressFrame(slices_, bars_, &scale_);
    const QFontMetricsF fm(font());
    const double fh = fm.height();
    // Leaves two text lines and 8 px above for the legend, and one line and 12 px below for the
    // scale bar. With a line height of 16 and a widget 400 high, the plot runs from 40 to 372.
    const QRectF plot(8.0, 2.0 * fh + 8.0, width() - 16.0, height() - fh - 12.0 - (2.0 * fh + 8.0));
    if (plot.width() < 40.0 || plot.height() < 40.0)
        return;
    // The smaller ratio, so the frame fits both ways with one scale for x and y and slopes keep
    // their true angle.
    const double fit = std::min(plot.height() / frame.height(), plot.width() / frame.width());
    // A frame without extent gives no drawing scale.
    if (!std::isfinite(fit) || !(fit > 0.0))
        return;

    plot_ = plot;
    pixelsPerMetre_ = fit * zoom_;
    frameLeft_ = frame.left();
    // The frame's y is its bottom in section coordinates, so Qt's top() is the lowest y and the
    // height is added to get the highest.
    frameTop_ = frame.top() + frame.height();
    const QPointF centre = plot.center();
    const QPointF unzoomed = plot.topLeft() + QPointF((plot.width() - fit * frame.width()) / 2.0,
                                                      (plot.height() - fit * frame.height()) / 2.0);
    // Scales the centred frame about the plot's centre and then pans; zoomAtPoint relies on this
    // very form. With a plot from 8 to 408 and a fitted frame 300 wide, the unzoomed left is 58,
    // and at zoom 2 it is 208 - 150 * 2 = -92.
    const QPointF origin = centre + (unzoomed - centre) * zoom_ + QPointF(panX_, panY_);
    originX_ = origin.x();
    originY_ = origin.y();
    // At the fitted view only the frame itself is visible, so a thrust point beyond it gets an
    // arrow even where the plot has room to spare. Once zoomed or panned, the whole plot is used.
    // Exact comparison works because the reset assigns these very values.
    if (panX_ == 0.0 && panY_ == 0.0 && zoom_ == 1.0)
        visible_ = plot.intersected(
            QRectF(origin, QSizeF(frame.width() * pixelsPerMetre_, frame.height() * pixelsPerMetre_)).normalized());
    else
        visible_ = plot;
    // Emptied even when the line of thrust is off, so no arrow of an earlier paint remains to be
    // hit.
    edgeArrows_.clear();

    // The clip holds for the section, the bars and the line of thrust; restore lifts it before the
    // arrows, scale bar and legend are drawn.
    painter.save();
    painter.setClipRect(visible_);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(mid, 0.8));
    for (const QPolygonF &polygon : polygons_) {
        QPolygonF mapped;
        for (const QPointF &p : polygon)
            mapped << toPixel(p.x(), p.y());
        painter.drawPolygon(mapped);
    }

    massOutline_ = QPolygonF(tarvelo::slidingMassOutline(slices_));
    {
        QPolygonF mapped;
        for (const QPointF &p : massOutline_)
            mapped << toPixel(p.x(), p.y());
        painter.setPen(QPen(text, 1.0));
        painter.setBrush(withAlpha(text, 18));
        painter.drawPolygon(mapped);
    }

    // u is drawn away from the mass and σ′ into it, so the two normally lie on opposite sides of
    // the base. A negative σ′ flips to the side of u; being drawn second and more opaque, it stays
    // readable over it.
    for (const BaseBar &bar : bars_) {
        if (showU_ && bar.u > 0.0) {
            painter.setPen(QPen(kUColour, 0.8));
            painter.setBrush(withAlpha(kUColour, 110));
            painter.drawPolygon(barQuad(bar, -bar.u / scale_));
        }
        if (showSigma_ && bar.sigma != 0.0) {
            const bool tension = bar.sigma < 0.0;
            const QColor colour = tension ? kTensionColour : kSigmaColour;
            painter.setPen(QPen(colour, tension ? 1.4 : 0.8));
            painter.setBrush(withAlpha(colour, tension ? 150 : 110));
            painter.drawPolygon(barQuad(bar, bar.sigma / scale_));
        }
    }

    if (showThrust_) {
        QPainterPath path;
        bool stroke = false;
        // A point without a height breaks the line instead of being bridged. A lone point between
        // two gaps adds no stroke but still gets its marker below.
        for (const ThrustPoint &point : thrust_) {
            if (!point.hasY) {
                stroke = false;
                continue;
            }
            const QPointF at = toPixel(point.x, point.y);
            if (stroke)
                path.lineTo(at);
            else
                path.moveTo(at);
            stroke = true;
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(text, 1.4, Qt::DashLine));
        painter.drawPath(path);
        for (const ThrustPoint &point : thrust_) {
            if (!point.hasY)
                continue;
            const QPointF at = toPixel(point.x, point.y);
            switch (tarvelo::thrustPlacement(point)) {
            case tarvelo::ThrustInside:
                painter.setPen(Qt::NoPen);
                painter.setBrush(text);
                painter.drawEllipse(at, 2.5, 2.5);
                break;
            case tarvelo::ThrustJustOutside:
                painter.setPen(QPen(kGrey, 1.4));
                // Filled with the background so that the ring looks hollow and the dashed line
                // does not run through it.
                painter.setBrush(background);
                painter.drawEllipse(at, 3.5, 3.5);
                break;
            case tarvelo::ThrustOutside:
                painter.setPen(Qt::NoPen);
                painter.setBrush(kTensionColour);
                painter.drawEllipse(at, 3.5, 3.5);
                break;
            }
        }
    }
    painter.restore();

    if (showThrust_) {
        // Half a pixel inside the visible area, so arrow tips do not sit right on its border.
        const QRectF inner = visible_.adjusted(0.5, 0.5, -0.5, -0.5);
        for (std::size_t i = 0; i < thrust_.size(); ++i) {
            const ThrustPoint &point = thrust_[i];
            if (!point.hasY)
                continue;
            const QPointF at = toPixel(point.x, point.y);
            if (inner.contains(at))
                continue;
            EdgeArrow arrow;
            // The inner max keeps the upper bound from falling below the lower one when the
            // visible area is under a pixel wide, which std::clamp does not allow.
            arrow.tipX = std::clamp(at.x(), inner.left(), std::max(inner.left(), inner.right()));
            arrow.tipY = std::clamp(at.y(), inner.top(), std::max(inner.top(), inner.bottom()));
            const double dx = at.x() - arrow.tipX;
            const double dy = at.y() - arrow.tipY;
            const double len = std::hypot(dx, dy);
            // A length of zero or one that is not finite gives no direction; the arrow then keeps
            // its default, pointing up.
            if (len > 0.0 && std::isfinite(len)) {
                arrow.dirX = dx / len;
                arrow.dirY = dy / len;
            }
            // Lets tipAt get from the arrow back to its thrust point.
            arrow.index = i;
            arrow.placement = tarvelo::thrustPlacement(point);
            edgeArrows_.push_back(arrow);

            const QColor colour = arrow.placement == tarvelo::ThrustOutside       ? kTensionColour
                                  : arrow.placement == tarvelo::ThrustJustOutside ? kGrey
                                                                                  : text;
            const QPointF tip(arrow.tipX, arrow.tipY);
            const QPointF dir(arrow.dirX, arrow.dirY);
            // A triangle 10 px long and 9 px wide. For a point at (430, 10) and a tip held at
            // (400, 50), the direction is (0.6, -0.8), the base centre (394, 58) and the side
            // offset (3.6, 2.7).
            const QPointF baseCentre = tip - 10.0 * dir;
            const QPointF side(-dir.y() * 4.5, dir.x() * 4.5);
            painter.setPen(QPen(colour, 1.0));
            if (arrow.placement == tarvelo::ThrustJustOutside)
                painter.setBrush(background);
            else
                painter.setBrush(colour);
            painter.drawPolygon(QPolygonF{tip, baseCentre + side, baseCentre - side});
        }
    }

    // Scale bar.
    const double value = scaleBarValue(bars_);
    // kPa to metres by the bar scale, then to pixels, so the scale bar grows with the zoom just as
    // the stress bars do. 50 kPa at 20 kPa per metre and 8 px per metre is 20 px long.
    const double length = value / scale_ * pixelsPerMetre_;
    const double y = height() - fm.descent() - 6.0;
    painter.setPen(QPen(text, 1.6));
    painter.drawLine(QPointF(12.0, y), QPointF(12.0 + length, y));
    painter.drawLine(QPointF(12.0, y - 4.0), QPointF(12.0, y + 4.0));
    painter.drawLine(QPointF(12.0 + length, y - 4.0), QPointF(12.0 + length, y + 4.0));
    painter.drawText(QPointF(12.0 + length + 6.0, y + fm.ascent() / 2.0 - 1.0),
                     tr("%1 kPa").arg(QString::number(value, 'g')));

    // Legend, whatever is switched on.
    const struct {
        QColor colour;
        QString label;
    } entries[] = {{kSigmaColour, tr("σ′ into the mass")},
                   {kTensionColour, tr("σ′ < 0 (tension)")},
                   {kUColour, tr("u out of the mass")},
                   {text, tr("line of thrust (red: outside; grey: just outside, not counted)")}};
    double x = 8.0;
    for (const auto &entry : entries) {
        painter.setPen(QPen(entry.colour, 1.0));
        painter.setBrush(withAlpha(entry.colour, 130));
        painter.drawRect(QRectF(x, 0.9 * fh - 6.0, 14.0, 10.0));
        painter.setPen(text);
        painter.drawText(QPointF(x + 18.0, 0.9 * fh + fm.ascent() / 2.0 - 2.0), entry.label);
        // 18 px for the swatch and its gap before the label, and 16 px before the next entry.
        x += fm.horizontalAdvance(entry.label) + 34.0;
    }
}

BaseStressTab::BaseStressTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("baseStressTab"));
    auto *layout = new QVBoxLayout(this);

    graph_ = new BaseStressWidget(this);
    // Each button is a child of the tab, which deletes it; without focus, a click does not take
    // the keyboard from elsewhere.
    const auto button = [this](const QString &name, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setIconSize(QSize(18, 18));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    zoomInButton_ = button(QStringLiteral("baseZoomIn"), tr("Zoom in (or the mouse wheel)"));
    zoomOutButton_ = button(QStringLiteral("baseZoomOut"), tr("Zoom out (or the mouse wheel)"));
    zoomExtentButton_ = button(QStringLiteral("baseZoomExtent"), tr("Zoom extent: the whole graph"));

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("baseStressSummary"));
    // The sentences hold "σ′ < 0": never markup.
    summary_->setTextFormat(Qt::PlainText);
    summary_->setWordWrap(true);
    // Ignoring the width hint keeps the long sentences from setting the tab's width; they wrap to
    // whatever there is.
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const auto box = [this](const QString &name, const QString &label) {
        auto *b = new QCheckBox(label, this);
        b->setObjectName(name);
        // Checked before the signals are connected, which matches the graph's own switches: they
        // start as true.
        b->setChecked(true);
        return b;
    };
    sigmaBox_ = box(QStringLiteral("baseShowSigma"), tr("Effective normal stress σ′"));
    uBox_ = box(QStringLiteral("baseShowU"), tr("Pore water pressure u"));
    thrustBox_ = box(QStringLiteral("baseShowThrust"), tr("Line of thrust"));
    thrustBox_->setToolTip(tr("Where the interslice normal force E acts on each interface, from each slice's moment "
                              "equilibrium, for the card's method"));

    auto *row = new QHBoxLayout;
    auto *boxes = new QVBoxLayout;
    boxes->setSpacing(2);
    boxes->addWidget(sigmaBox_);
    boxes->addWidget(uBox_);
    boxes->addWidget(thrustBox_);
    row->addLayout(boxes);
    row->addStretch();
    for (QToolButton *b : {zoomInButton_, zoomOutButton_, zoomExtentButton_})
        row->addWidget(b, 0, Qt::AlignTop);
    layout->addLayout(row);
    layout->addWidget(graph_, 1);
    layout->addWidget(summary_);

    connect(sigmaBox_, &QCheckBox::toggled, graph_, &BaseStressWidget::setShowSigma);
    connect(uBox_, &QCheckBox::toggled, graph_, &BaseStressWidget::setShowU);
    connect(thrustBox_, &QCheckBox::toggled, graph_, &BaseStressWidget::setShowThrust);
    connect(zoomInButton_, &QToolButton::clicked, graph_, &BaseStressWidget::zoomIn);
    connect(zoomOutButton_, &QToolButton::clicked, graph_, &BaseStressWidget::zoomOut);
    connect(zoomExtentButton_, &QToolButton::clicked, graph_, &BaseStressWidget::zoomToExtent);

    // Comes last because it uses the label, the graph and the controls, which must exist by then.
    setNotRun(tr("Not run"));
}

void BaseStressTab::setZoomIcons(const QIcon &zoomIn, const QIcon &zoomOut, const QIcon &zoomExtent) {
    zoomInButton_->setIcon(zoomIn);
    zoomOutButton_->setIcon(zoomOut);
    zoomExtentButton_->setIcon(zoomExtent);
}

// The thrust box also needs points to show. Disabling a box leaves its tick alone, so the choice
// is still there when results return.
void BaseStressTab::enableControls(bool on, bool thrust) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{sigmaBox_, uBox_, zoomInButton_, zoomOutButton_, zoomExtentButton_})
        w->setEnabled(on);
    thrustBox_->setEnabled(on && thrust);
}

// A box that changes emits toggled, and that carries the choice to the graph.
void BaseStressTab::showDefaultChoices() {
    for (QCheckBox *box : {sigmaBox_, uBox_, thrustBox_})
        box->setChecked(true);
}

void BaseStressTab::setNotRun(const QString &text) {
    summary_->setText(text);
    graph_->clear(text);
    enableControls(false, false);
}

// Hands the data to the graph first and then builds the summary from the graph's copies. Without
// slices it falls back to the not-run state.
void BaseStressTab::setData(QVector<QPolygonF> polygons, std::vector<SliceForceData> slices,
                            std::vector<ThrustPoint> thrust) {
    if (slices.empty()) {
        setNotRun(tr("Not run"));
        return;
    }
    // Both are read before the slices are moved away below; the check above makes front() valid.
    const QString method = slices.front().method;
    const double fs = slices.front().fs;
    graph_->setData(std::move(polygons), std::move(slices), std::move(thrust));
    // The graph holds the data from here on.
    const std::vector<BaseBar> &bars = graph_->bars();

    // Starting from zero means that a surface with every base in tension reports a largest σ′ of
    // 0.0, not a negative one.
    double largestSigma = 0.0, largestU = 0.0;
    int tension = 0;
    // Start values that any real x replaces; they reach the text only when some base is in
    // tension.
    double tensionMin = HUGE_VAL, tensionMax = -HUGE_VAL;
    for (const BaseBar &bar : bars) {
        largestSigma = std::max(largestSigma, bar.sigma);
        largestU = std::max(largestU, bar.u);
        if (bar.sigma < 0.0) {
            ++tension;
            tensionMin = std::min({tensionMin, bar.startX, bar.endX});
            tensionMax = std::max({tensionMax, bar.startX, bar.endX});
        }
    }
    // Each arg call fills the lowest markers left, so the calls must follow the numbering.
    QString text = tr("%1, F.S. %2: %3 slices; largest σ′ %4 kPa, largest u %5 kPa.")
                       .arg(method, QString::number(fs, 'f', tarvelo::fsDecimalsPreference()))
                       .arg(bars.size())
                       .arg(QString::number(largestSigma, 'f', 1), QString::number(largestU, 'f', 1));
    if (tension == 0)
        text += tr(" No slice has its base in tension.");
    else
        text += tr(" σ′ < 0 (the base in tension) on %1 %2, x %3 to %4 m.")
                    .arg(tension)
                    .arg(tension == 1 ? tr("slice") : tr("slices"), QString::number(tensionMin, 'f', 2),
                         QString::number(tensionMax, 'f', 2));

    // The same rectangle the graph fits at zoom 1, so the count of points beyond the edge speaks
    // of the full view and does not change as the user zooms. The text needs no bar scale.
    const QRectF frame = tarvelo::baseStressFrame(graph_->slices(), bars, nullptr);
    int notDrawn = 0, drawn = 0, beyond = 0, justOutside = 0, outside = 0;
    double outsideMin = HUGE_VAL, outsideMax = -HUGE_VAL;
    for (const ThrustPoint &point : graph_->thrustPoints()) {
        if (!point.hasY) {
            ++notDrawn;
            continue;
        }
        // Points with a height are the total for the "of %3 interfaces" wording; those without one
        // are counted apart and reported at the end.
        ++drawn;
        if (tarvelo::thrustOffMass(point) && !frame.contains(QPointF(point.x, point.y)))
            ++beyond;
        const tarvelo::ThrustPlacement placement = tarvelo::thrustPlacement(point);
        if (placement == tarvelo::ThrustJustOutside) {
            ++justOutside;
        } else if (placement == tarvelo::ThrustOutside) {
            ++outside;
            outsideMin = std::min(outsideMin, point.x);
            outsideMax = std::max(outsideMax, point.x);
        }
    }
    // With no drawable point the paragraph leaves the line of thrust out altogether, and its check
    // box is disabled below.
    if (drawn > 0) {
        if (outside == 0)
            text += tr("\nLine of thrust (%1): inside the mass at all %2 interfaces.").arg(method).arg(drawn);
        else
            text += tr("\nLine of thrust (%1): outside the mass at %2 of %3 interfaces, x %4 to %5 m.")
                        .arg(method)
                        .arg(outside)
                        .arg(drawn)
                        .arg(QString::number(outsideMin, 'f', 2), QString::number(outsideMax, 'f', 2));
        if (justOutside > 0)
            text += tr(" %1 more just outside, drawn grey and not counted: |E| there is under 5% of its largest or "
                       "the line is less than 15% of the slice's height out.")
                        .arg(justOutside);
        if (beyond > 0)
            text += tr(" Of those, %1 %2 beyond the chart's edge, drawn there as %3.")
                        .arg(beyond)
                        .arg(beyond == 1 ? tr("lies") : tr("lie"), beyond == 1 ? tr("an arrow") : tr("arrows"));
        text += tr(" Not drawn at %1 interfaces near the ends, where |E| is under 1% of its largest.").arg(notDrawn);
    }
    summary_->setText(text);
    enableControls(true, drawn > 0);
}
