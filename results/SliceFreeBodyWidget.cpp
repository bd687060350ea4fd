/*
 * Paints the forces of one slice in two halves of a widget. setSliceData stores a row and asks for
 * a repaint; paintEvent then scales the painter to logical units and gives the left half to the
 * free-body diagram and the right half to the force polygon. Both read row_, but the diagram uses
 * arrows of fixed length with the values in labels, while the polygon draws the signed vectors
 * from polygonForces to scale. polygonGap sums that same list, so the chain and the note about its
 * closing rest on the same numbers.
 */
#include "results/SliceFreeBodyWidget.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelo {

namespace {

constexpr double kPi = 3.14159265358979323846;

const QColor kSliceFill(255, 250, 180);
const QColor kWeightColour(30, 60, 200);
const QColor kShearSideColour(20, 130, 60);
const QColor kNormalColour(200, 30, 30);
const QColor kMobilisedColour(220, 130, 20);
const QColor kSeismicColour(150, 90, 200);
const QColor kNoteColour(120, 120, 120);
const QColor kSurchargeColour(0, 120, 160);
const QColor kWaterColour(0, 150, 200);
const QColor kReinforcementColour(140, 70, 20);

// A force smaller than this is no force: it draws no arrow and no legend line of its own.
constexpr double kNoForce = 1e-6;

// Shared by drawArrow and polygonForces: one NaN or infinite coordinate is enough to keep a point
// out of an arrow or a force out of the chain.
bool finitePoint(const QPointF &p) {
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A line from `from` with a filled head at `to`. Nothing is drawn towards a point that is not
// finite.
void drawArrow(QPainter &painter, const QPointF &from, const QPointF &to, const QColor &colour, double head) {
    if (!finitePoint(from) || !finitePoint(to))
        return;
    // The caller's pen and brush come back at the end, so an arrow does not change the colour of
    // whatever is drawn after it.
    painter.save();
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine));
    painter.drawLine(from, to);
    const double t = std::atan2(to.y() - from.y(), to.x() - from.x());
    // The two back corners lie head units from the tip, pi/7 (about 25.7 degrees) to either side
    // of the shaft. For an arrow pointing right with head 7 they are 6.3 units back and 3.0 units
    // above and below it.
    const QPolygonF tip({to, to - head * QPointF(std::cos(t - kPi / 7), std::sin(t - kPi / 7)),
                         to - head * QPointF(std::cos(t + kPi / 7), std::sin(t + kPi / 7))});
    // With no outline the filled head ends exactly at the target point instead of half a pen width
    // past it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(tip);
    painter.restore();
}

// Two fixed decimals, so 0.004 reads 0.00 even though it is above kNoForce and still gets its
// arrow.
QString force(double value) {
    return QString::number(value, 'f', 2);
}

// Changes a copy of the painter's font and sets it back, so only the size differs. The change
// lasts until the painter is restored, which is why both callers wrap it in save and restore.
void setPointSize(QPainter &painter, int size) {
    QFont font = painter.font();
    font.setPointSize(size);
    painter.setFont(font);
}

} // namespace

SliceFreeBodyWidget::SliceFreeBodyWidget(QWidget *parent) : QWidget(parent) {
    // These starting values are replaced as a whole by the first setSliceData; until then hasData_
    // keeps them off the screen.
    row_.method = QStringLiteral("Morgenstern-Price");
    row_.lambda = std::numeric_limits<double>::quiet_NaN();
    // This is the 900 by 460 layout of paintEvent at its smallest scale: 0.6 * 900 = 540 and 0.6 *
    // 460 = 276. Change them together.
    setMinimumSize(540, 276);
    setToolTip(sliceWeightToolTip());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SliceFreeBodyWidget::setSliceData(const SliceForceData &row) {
    row_ = row;
    hasData_ = true;
    // Only schedules the paint, so several rows set before control returns to the event loop cost
    // one repaint, of the last row.
    update();
}

void SliceFreeBodyWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), Qt::white);
    if (!hasData_)
        return;
    // The tighter of the two ratios decides, so the layout fits both ways. A widget of 1350 by 920
    // gives min(2.0, 1.5) = 1.5, hence 900 by 613 logical units; past a scale of 4 the extra room
    // widens the logical area instead.
    const double s = std::clamp(std::min(height() / 460.0, width() / 900.0), 0.6, 4.0);
    painter.scale(s, s);
    const double w = width() / s;
    const double h = height() / s;
    const double half = w / 2;
    // Each half keeps a margin of 20 units: at a logical width of 900 the diagram spans 20 to 430
    // and the polygon 470 to 880.
    drawFreeBodyDiagram(painter, QRectF(20, 20, half - 40, h - 40));
    drawForcePolygon(painter, QRectF(half + 20, 20, half - 40, h - 40));
}

void SliceFreeBodyWidget::drawFreeBodyDiagram(QPainter &painter, const QRectF &rect) const {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // Half the slice's drawn width. It leaves 130 units on either side for the side labels, the
    // left ones starting 125 units out from the edge; a rectangle 410 wide gives 75, cut to 60.
    const double hw = std::clamp(w / 2 - 130, 35.0, 60.0);
    const double cx = x + w / 2;
    const double xL = cx - hw, xR = cx + hw;
    const double yT = y + 40, yB = y + h - 60;
    // A base angle that is no number draws a level base rather than a shape through infinity.
    double d = std::tan(row_.baseAngleDeg * kPi / 180.0) * hw * 0.6;
    if (!std::isfinite(d))
        d = 0.0;

    // The base turns about its middle: d lowers the right corner and raises the left by the same
    // amount. The slope is drawn at 0.6 of the true one, so with hw = 60 an angle of 45 degrees
    // gives d = 36, a fall of 72 over 120.
    const QPolygonF outline({QPointF(xL, yT), QPointF(xR, yT), QPointF(xR, yB + d), QPointF(xL, yB - d)});
    painter.save();
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(kSliceFill);
    painter.drawPolygon(outline, Qt::OddEvenFill);
    painter.restore();

    const QPointF M(cx, yB);
    // Middle heights of the left and right sides, which differ in length once the base is tilted;
    // the side arrows and their labels hang on them.
    const double yLm = (yT + yB - d) / 2;
    const double yRm = (yT + yB + d) / 2;
    // The angle of the base as drawn, not the row's: 45 degrees in the row comes out near 31 here.
    // N and S_mob use it so that they stay square to and along the drawn base.
    const double t = std::atan2((yB + d) - (yB - d), xR - xL);

    painter.save();
    setPointSize(painter, 8);
    // The direction is fixed by the caller and the sign shows only in the label: a negative E_L
    // still points right and reads with a minus. The pen is set again for the text because
    // drawArrow restores the earlier one.
    const auto drawForce = [&painter](const QPointF &from, const QPointF &to, const QColor &colour,
                                      const QString &label, const QPointF &at) {
        drawArrow(painter, from, to, colour, 7);
        painter.setPen(colour);
        painter.drawText(at, label);
    };
    drawForce(QPointF(cx, yT), QPointF(cx, yT + 55), kWeightColour, QStringLiteral("W = %1 kN").arg(force(row_.weight)),
              QPointF(cx + 6, yT + 30));
    drawForce(QPointF(xL - 35, yLm), QPointF(xL, yLm), Qt::black, QStringLiteral("E_L = %1 kN").arg(force(row_.EL)),
              QPointF(xL - 125, yLm - 6));
    drawForce(QPointF(xR + 35, yRm), QPointF(xR, yRm), Qt::black, QStringLiteral("E_R = %1 kN").arg(force(row_.ER)),
              QPointF(xR + 40, yRm - 6));
    drawForce(QPointF(xL - 14, yLm + 16), QPointF(xL - 14, yLm - 16), kShearSideColour,
              QStringLiteral("X_L = %1 kN").arg(force(row_.XL)), QPointF(xL - 125, yLm + 16));
    drawForce(QPointF(xR + 14, yRm + 16), QPointF(xR + 14, yRm - 16), kShearSideColour,
              QStringLiteral("X_R = %1 kN").arg(force(row_.XR)), QPointF(xR + 40, yRm + 16));
    const QPointF nFrom = M + 45 * QPointF(std::sin(t), -std::cos(t));
    drawForce(nFrom, M, kNormalColour, QStringLiteral("N = %1 kN").arg(force(row_.N)), nFrom + QPointF(6, -4));
    const QPointF sFrom = M - 40 * QPointF(std::cos(t), std::sin(t));
    drawForce(sFrom, M, kMobilisedColour, QStringLiteral("S_mob = %1 kN").arg(force(row_.shearMobilised)),
              sFrom + QPointF(-10, 20));

    // The other loads, each where it acts, only where the slice carries it.
    const double yMid = (yT + yB) / 2;
    // Testing the absolute value keeps negative loads in, and a NaN fails the comparison, so it
    // counts as no load.
    if (std::abs(row_.khW) > kNoForce)
        drawForce(QPointF(cx - 28, yMid + 12), QPointF(cx + 28, yMid + 12), kSeismicColour,
                  QStringLiteral("kh*W = %1 kN").arg(force(row_.khW)), QPointF(cx - 28, yMid + 28));
    if (std::abs(row_.surchargeHorizontal) > kNoForce) {
        const double xs = cx - hw / 2;
        drawForce(QPointF(xs - 30, yT - 8), QPointF(xs, yT - 8), kSurchargeColour,
                  QStringLiteral("D horizontal = %1 kN").arg(force(row_.surchargeHorizontal)),
                  QPointF(xs - 30, yT - 14));
    }
    if (std::abs(row_.crackWaterThrust) > kNoForce)
        drawForce(QPointF(xL - 35, yLm + 40), QPointF(xL, yLm + 40), kWaterColour,
                  QStringLiteral("A = %1 kN").arg(force(row_.crackWaterThrust)), QPointF(xL - 125, yLm + 44));
    if (std::abs(row_.pondedThrust) > kNoForce)
        drawForce(QPointF(xR + 35, yRm + 40), QPointF(xR, yRm + 40), kWaterColour,
                  QStringLiteral("P = %1 kN").arg(force(row_.pondedThrust)), QPointF(xR + 40, yRm + 44));
    if (std::abs(row_.reinforcement) > kNoForce) {
        const double theta = row_.reinforcementAngleDeg * kPi / 180.0;
        const QPointF from(cx - 10, yMid - 30);
        // The angle is measured from the horizontal, with y negated because the screen's y runs
        // down: 30 degrees puts the tip 34.6 units right and 20 up.
        const QPointF to = from + 40 * QPointF(std::cos(theta), -std::sin(theta));
        drawForce(from, to, kReinforcementColour, QStringLiteral("T = %1 kN").arg(force(row_.reinforcement)),
                  to + QPointF(4, -4));
    }

    painter.setPen(Qt::black);
    // Sits 15 units below the rectangle, inside the 20-unit margin that paintEvent leaves at the
    // bottom.
    painter.drawText(QPointF(std::trunc(x), std::trunc(y + h + 15)),
                     QStringLiteral("Base angle = %1 deg,  Width = %2 m")
                         .arg(QString::number(row_.baseAngleDeg, 'f', 1), QString::number(row_.width, 'f', 2)));
    painter.restore();
}

std::vector<SliceFreeBodyWidget::PolygonForce> SliceFreeBodyWidget::polygonForces() const {
    // The polygon's x runs opposite to the engine's (so that E left points right): each load the
    // engine counts toward its +x is drawn toward -x here, and the chain then closes on the
    // slice's own equilibrium as the solver wrote it.
    const double a = row_.baseAngleDeg * kPi / 180.0;
    const double theta = row_.reinforcementAngleDeg * kPi / 180.0;
    // Vectors are written for positive values, and a negative value turns its arrow round. At a
    // base angle of 30 degrees, W = 100, N = 86.6 and S_mob = 50 give (0, 100), (-43.3, -75) and
    // (43.3, -25), which add up to zero. The order sets the chain's shape but not its gap.
    const std::vector<PolygonForce> all = {
        {QStringLiteral("W"), row_.weight, QPointF(0, row_.weight), kWeightColour},
        {QStringLiteral("E_L"), row_.EL, QPointF(row_.EL, 0), Qt::black},
        {QStringLiteral("X_L"), row_.XL, QPointF(0, -row_.XL), kShearSideColour},
        {QStringLiteral("N"), row_.N, QPointF(-row_.N * std::sin(a), -row_.N * std::cos(a)), kNormalColour},
        {QStringLiteral("S_mob"), row_.shearMobilised,
         QPointF(row_.shearMobilised * std::cos(a), -row_.shearMobilised * std::sin(a)), kMobilisedColour},
        {QStringLiteral("kh*W"), row_.khW, QPointF(-row_.khW, 0), kSeismicColour},
        {QStringLiteral("D horizontal"), row_.surchargeHorizontal, QPointF(-row_.surchargeHorizontal, 0),
         kSurchargeColour},
        {QStringLiteral("A"), row_.crackWaterThrust, QPointF(-row_.crackWaterThrust, 0), kWaterColour},
        {QStringLiteral("P"), row_.pondedThrust, QPointF(-row_.pondedThrust, 0), kWaterColour},
        {QStringLiteral("T"), row_.reinforcement,
         QPointF(-row_.reinforcement * std::cos(theta), -row_.reinforcement * std::sin(theta)), kReinforcementColour},
        {QStringLiteral("E_R"), row_.ER, QPointF(-row_.ER, 0), Qt::black},
        {QStringLiteral("X_R"), row_.XR, QPointF(0, row_.XR), kShearSideColour},
    };
    // A force that is no number (or whose direction is none) stays out of the scale and the chain.
    std::vector<PolygonForce> drawable;
    // A base angle that is NaN takes out N and S_mob but not W, so the remaining chain can show a
    // gap.
    for (const PolygonForce &f : all)
        if (std::isfinite(f.magnitude) && finitePoint(f.vector))
            drawable.push_back(f);
    return drawable;
}

QPointF SliceFreeBodyWidget::polygonGap() const {
    QPointF sum;
    for (const PolygonForce &f : polygonForces())
        sum += f.vector;
    // Negated so that it leads from the last tip back to the start: forces adding up to (3, 4)
    // leave a gap of (-3, -4), 5 kN long.
    return -sum;
}

void SliceFreeBodyWidget::drawForcePolygon(QPainter &painter, const QRectF &rect) const {
    const double x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    const std::vector<PolygonForce> forces = polygonForces();

    // Starting from 1 avoids a division by zero when all forces are zero, and keeps very small
    // forces from being blown up to full size.
    double largest = 1.0;
    for (const PolygonForce &f : forces)
        largest = std::max(largest, std::abs(f.magnitude));
    // The largest force takes 35 percent of the shorter side: 200 kN in a rectangle 410 by 420
    // gives 0.35 * 410 / 200, about 0.72 units per kN.
    const double k = 0.35 * std::min(w, h) / largest;

    const QPointF start(x + 0.3 * w, y + 0.15 * h);
    // Rounding aside, a solved slice's chain ends where it began; a gap is drawn (under the
    // arrows), never hidden.
    const QPointF gap = polygonGap();
    const double gapSize = std::hypot(gap.x(), gap.y());
    // The tolerance grows with the largest force, since rounding does too: at 500 kN a gap up to
    // 0.0005 kN counts as closed.
    const bool closes = gapSize <= 1e-6 * largest;
    if (!closes) {
        painter.save();
        painter.setPen(QPen(kNoteColour, 1.2, Qt::DashLine));
        // Subtracting the scaled gap from the start gives the chain's last tip before the chain is
        // drawn, which lets the dashed line go underneath.
        painter.drawLine(start - k * gap, start);
        painter.restore();
    }
    QPointF at = start;
    for (const PolygonForce &f : forces) {
        const QPointF next = at + k * f.vector;
        if (std::abs(f.magnitude) > kNoForce)
            drawArrow(painter, at, next, f.colour, 5);
        // Moves on even past a force too small for an arrow, so the chain ends where polygonGap
        // says it does.
        at = next;
    }

    painter.save();
    setPointSize(painter, 7);
    // Loads beyond the Part's four lines and seismic push the legend up, one line each.
    const auto present = [](double value) { return std::abs(value) > kNoForce; };
    const int extraLines = int(present(row_.surchargeHorizontal)) + int(present(row_.crackWaterThrust)) +
                           int(present(row_.pondedThrust)) + int(present(row_.reinforcement));
    // The count must use the same test as the legend lines below; a line drawn but not counted
    // would push the legend down into the note.
    double baseline = y + h - 78 - 12 * extraLines;
    // Each call moves the shared baseline down by 12, so the order of the calls is the order of
    // the lines.
    const auto legend = [&](const QColor &colour, const QString &text) {
        painter.setPen(colour);
        painter.drawText(QPointF(x, baseline), text);
        baseline += 12;
    };
    legend(kWeightColour, QStringLiteral("W = %1 kN").arg(force(row_.weight)));
    legend(Qt::black, QStringLiteral("E_L = %1 kN,  E_R = %2 kN").arg(force(row_.EL), force(row_.ER)));
    legend(kShearSideColour, QStringLiteral("X_L = %1 kN,  X_R = %2 kN").arg(force(row_.XL), force(row_.XR)));
    legend(kNormalColour, QStringLiteral("N = %1 kN,  S_mob = %2 kN").arg(force(row_.N), force(row_.shearMobilised)));
    if (present(row_.khW))
        legend(kSeismicColour, QStringLiteral("kh*W = %1 kN").arg(force(row_.khW)));
    if (present(row_.surchargeHorizontal))
        legend(kSurchargeColour, QStringLiteral("D horizontal = %1 kN").arg(force(row_.surchargeHorizontal)));
    if (present(row_.crackWaterThrust))
        legend(kWaterColour, QStringLiteral("Crack water A = %1 kN").arg(force(row_.crackWaterThrust)));
    if (present(row_.pondedThrust))
        legend(kWaterColour, QStringLiteral("Ponded water P = %1 kN").arg(force(row_.pondedThrust)));
    if (present(row_.reinforcement))
        legend(kReinforcementColour, QStringLiteral("T = %1 kN at %2 deg")
                                         .arg(force(row_.reinforcement),
                                              QString::number(row_.reinforcementAngleDeg, 'f', 1)));
    painter.setPen(kNoteColour);
    const QString note = closes ? QStringLiteral("Tip-to-tail; closes exactly for this slice's own equilibrium, with "
                                                 "both interslice shears applied.")
                                : QStringLiteral("Tip-to-tail; does not close: a gap of %1 kN is left (dashed).")
                                      .arg(force(gapSize));
    // Without seismic the four fixed lines end with the baseline at 78 - 48 = 30 above the bottom,
    // so the note starts 26 above it and just fits. With seismic the baseline is at 18, and the
    // minimum holds the note at 22, clear of the last line.
    painter.drawText(QRectF(x, std::min(y + h - 22, baseline + 4), w, 26), Qt::TextWordWrap, note);
    painter.restore();
}

} // namespace tarvelo
