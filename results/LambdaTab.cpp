/*
 * Draws the factor of safety against lambda and wraps the graph in a tab with three check boxes
 * and a text summary. LambdaTab::setCurves writes the summary, hands the records to the graph and
 * then applies the check boxes. The graph keeps the data and works out axes, legend and label
 * places afresh on each paint. Within a paint the order matters: the legend's rows fix the plot's
 * height, the axes fix the mapping to pixels, and the curves and markers must be drawn before the
 * labels, which are placed around them.
 */
#include "results/LambdaTab.h"

#include "results/AlongSurfaceTab.h" // graphAxisStep, the one step rule of the result graphs

#include "widgets/Preferences.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using tarvelo::LambdaCurves;
using tarvelo::LambdaZero;

namespace {

// Indexed by the curve's position: 0 is Morgenstern-Price, 1 is Spencer, the order
// solveLambdaCurves returns.
const QColor kMethodColour[2] = {QColor(31, 111, 178), QColor(200, 85, 27)};
const QColor kBishopColour(46, 125, 50);
const QColor kJanbuColour(123, 63, 160);

// The number of grid positions from lo to hi in steps of step, counted rather than stepped so
// that no range can make the loop run away.
int gridCount(double lo, double hi, double step) {
    // The small addition absorbs rounding: 1.2 / 0.2 comes out just under 6 in floating point and
    // would lose the last line. With it the result is 6, and so 7 positions.
    const double n = std::floor((hi - lo) / step + 1e-6);
    // A zero step or a non-finite range ends here as no grid lines, as does a range of more than
    // 1000 steps; the conversion to int is therefore always in range.
    if (!std::isfinite(n) || n < 0.0 || n > 1000.0)
        return 0;
    return int(n) + 1;
}

QString tickText(double value, double step) {
    // Just enough decimals for the size of the step: 0.2 gives 1, 0.05 gives 2, and steps of 1 or
    // more give 0.
    const int decimals = std::max(0, int(std::ceil(-std::log10(step))));
    // A tick computed as low + k * step can miss zero by a rounding error and would then print as
    // "-0.0".
    if (std::abs(value) < step * 1e-6)
        value = 0.0;
    return QString::number(value, 'f', decimals);
}

// The points drawn, with the close gaps between consecutive ones filled in.
std::vector<QPointF> denseObstacles(const std::vector<QPointF> &obstacles) {
    std::vector<QPointF> dense = obstacles;
    // Adds seven points at the eighths of each gap, so a label lying across a line between two
    // samples is noticed. Gaps over 150 pixels are left open.
    for (std::size_t k = 1; k < obstacles.size(); ++k) {
        const QPointF a = obstacles[k - 1], b = obstacles[k];
        if (std::hypot(b.x() - a.x(), b.y() - a.y()) > 150.0)
            continue;
        for (int j = 1; j < 8; ++j)
            dense.push_back(a + (b - a) * (j / 8.0));
    }
    return dense;
}

// The top-left corners a label of width tw may take around its anchor, in order of preference:
// eight beside it, then farther ones above and below that need a leader line.
std::vector<QPointF> labelCorners(const QPointF &anchor, double tw, double asc, double fh) {
    const double ax = anchor.x(), ay = anchor.y();
    // The order is the preference, and the count matters: paintRootLabels treats indices 0 to 7 as
    // near places and later ones as needing a leader. The offset of 10 pixels keeps the side
    // places clear of the 8-pixel box around the anchor's own marker.
    std::vector<QPointF> corners = {
        {ax + 10, ay - 8 - asc},         {ax + 10, ay + 9},
        {ax - 10 - tw, ay - 8 - asc},    {ax - 10 - tw, ay + 9},
        {ax - tw / 2, ay - 12 - 2 * fh}, {ax - tw / 2, ay + 12 + fh},
        {ax + 10, ay - 12 - 2 * fh},     {ax + 10, ay + 12 + fh},
    };
    // Moves one text height farther out per round, to the right and left, above and below: 32 more
    // places, 40 in all.
    for (int k = 3; k <= 10; ++k) {
        corners.emplace_back(ax + 10, ay - 12 - k * fh);
        corners.emplace_back(ax + 10, ay + 12 + (k - 1) * fh);
        corners.emplace_back(ax - 10 - tw, ay - 12 - k * fh);
        corners.emplace_back(ax - 10 - tw, ay + 12 + (k - 1) * fh);
    }
    return corners;
}

} // namespace

LambdaGraphWidget::LambdaGraphWidget(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lambdaGraph"));
    setMinimumSize(160, 120);
}

// Takes over the records and drops the message, which is painted only while there are no curves.
void LambdaGraphWidget::setCurves(std::vector<LambdaCurves> newCurves) {
    curves = std::move(newCurves);
    // Only entries added by the resize start as shown; existing ones keep their earlier flag.
    // LambdaTab therefore sets the flags again after each new set of curves.
    shown.resize(curves.size(), true);
    message.clear();
    update();
}

void LambdaGraphWidget::setZero(LambdaZero newZero) {
    zero = std::move(newZero);
    update();
}

void LambdaGraphWidget::setShown(int index, bool on) {
    // An index outside the current flags is ignored, so a toggle before the first result does no
    // harm.
    if (index >= 0 && index < int(shown.size()))
        shown[std::size_t(index)] = on;
    update();
}

void LambdaGraphWidget::setZeroShown(bool on) {
    zeroShown = on;
    update();
}

void LambdaGraphWidget::clear(const QString &text) {
    // No curves is the state in which paintEvent shows the text instead of a plot. The shown flags
    // are left as they are.
    curves.clear();
    zero = LambdaZero();
    message = text;
    update();
}

// Returns an axis range that encloses lo to hi with some margin, both ends on multiples of the
// step. The step is also written to the pointer when that is not null.
std::pair<double, double> LambdaGraphWidget::fitYAxis(double lo, double hi, double *step) {
    double low = 0.0, high = 1.1, s = 0.2;
    // Covers the case of no values, where fitAxes passes plus infinity as lo and minus infinity as
    // hi. The result is 0 to 1.2 in steps of 0.2, the 1.1 being rounded up.
    if (std::isnan(lo) || std::isnan(hi) || hi < lo) {
        s = 0.2;
    } else if (std::isinf(lo) || std::isinf(hi)) {
        s = tarvelo::graphAxisStep(low, high);
    } else {
        double m = 0.0;
        // Nearly equal values are spread to a span of at least 0.1, so that tiny differences do
        // not fill the graph: 1.40 to 1.44 becomes 1.37 to 1.47, and 1.36 to 1.48 with the margin.
        if (hi - lo < 0.1) {
            const double middle = (lo + hi) * 0.5;
            lo = middle - 0.05;
            hi = middle + 0.05;
            m = 0.01;
        } else {
            m = 0.1 * (hi - lo);
        }
        low = lo - m;
        high = hi + m;
        // The margin alone must not take the axis below zero: 0.1 to 2.1 would start at -0.1 and
        // starts at 0 instead. Negative data still gets its negative axis.
        if (lo >= 0.0 && low < 0.0)
            low = 0.0;
        const double span = high - low;
        s = (span > 0.0 && std::isfinite(span)) ? tarvelo::graphAxisStep(0.0, span) : 1.0;
    }
    if (step)
        *step = s;
    // Rounds outward, so no value falls off the axis and the grid counted from the low end lands
    // on multiples of the step.
    return {std::floor(low / s) * s, std::ceil(high / s) * s};
}

// One sample and caption of the legend; the kind selects how paintLegend draws the sample.
struct LambdaGraphWidget::LegendEntry {
    QString text;
    QColor colour;
    int kind = 0; // 0 moment line, 1 force line, 2 Bishop disc, 3 Janbu square
};

// A marked point that gets a label. The zero flag is set for the Bishop and Janbu markers and
// makes label placement use the denser set of curve points.
struct LambdaGraphWidget::Root {
    QPointF anchor;
    QString text;
    bool zero = false;
};

// The plot's rectangle and its axes, and where a value falls in it.
struct LambdaGraphWidget::Plot {
    double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
    Axes axes;

    QRectF rect() const { return QRectF(left, top, width, height); }
    // Linear mapping that needs xhi above xlo, which fitAxes provides. With left 80, width 400 and
    // an axis from -0.4 to 0.4, lambda 0.2 falls at 80 + 0.6 / 0.8 * 400 = 380.
    double x(double lambda) const { return left + (lambda - axes.xlo) / (axes.xhi - axes.xlo) * width; }
    // Pixel rows count downwards, so the value is taken off the bottom edge: ylo maps to top +
    // height and yhi to top.
    double y(double f) const { return top + height - (f - axes.ylo) / (axes.yhi - axes.ylo) * height; }
};

void LambdaGraphWidget::paintEvent(QPaintEvent *) {
    // Both are results of the last paint. Resetting them first means that an early return below
    // leaves no labels or axes of an older picture behind.
    placed.clear();
    axes = Axes();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    if (curves.empty()) {
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message);
        return;
    }
    Axes range = fitAxes();
    const std::vector<LegendEntry> entries = legendEntries();

    // Layout: the tick labels' room on the left, the legend's rows and the titles' room.
    const QFontMetricsF fm(font());
    const double fh = fm.height();
    // Room for the widest tick label expected, plus one text height for the rotated title. The
    // legend starts at the same left edge.
    const double L = fm.horizontalAdvance(QStringLiteral("-000.00")) + fh + 8.0;
    std::vector<QPointF> entryAt;
    // Must come before the height is computed, since a legend that wraps onto more rows pushes the
    // plot down.
    const int rows = layoutLegend(entries, L, entryAt);
    const double T = (rows + 1) * fh + 8.0;
    const double W = width() - 16.0 - L;
    // The two text heights at the bottom hold the tick labels and the axis title. With a text
    // height of 16, one legend row and a widget 400 high, T is 40 and H is 400 - 32 - 10 - 40 =
    // 318.
    const double H = height() - 2.0 * fh - 10.0 - T;
    // Too small to draw in: the background stays blank and axes keep their default, unplotted
    // state.
    if (W < 40.0 || H < 40.0)
        return;
    range.xLines = gridCount(range.xlo, range.xhi, range.xStep);
    range.yLines = gridCount(range.ylo, range.yhi, range.yStep);
    range.plotted = true;
    axes = range;
    const Plot plot{L, T, W, H, range};
    paintAxes(painter, plot);

    painter.save();
    // Values clamped out of the axis range are still drawn at their true position, so the clip
    // keeps them off the legend and titles. The 4 extra pixels let markers on the frame show
    // almost whole.
    painter.setClipRect(plot.rect().adjusted(-4, -4, 4, 4));
    std::vector<QPointF> obstacles;
    std::vector<Root> roots;
    paintCurves(painter, plot, obstacles, roots);
    paintZeroMarkers(painter, plot, roots);
    // Needs the obstacles and all roots collected by the two calls before it.
    paintRootLabels(painter, plot.rect(), obstacles, roots);
    painter.restore();

    // Lies above the plot, so it is painted after the clip is lifted.
    paintLegend(painter, entries, entryAt);
}

bool LambdaGraphWidget::curveShown(std::size_t index) const {
    return index < shown.size() && shown[index];
}

bool LambdaGraphWidget::bishopDrawn() const {
    // The flag alone is not enough, as the value is dereferenced by the callers; they rely on this
    // test for it.
    return zeroShown && zero.bishopOnCurve && zero.bishop && std::isfinite(*zero.bishop);
}

bool LambdaGraphWidget::janbuDrawn() const {
    return zeroShown && zero.janbuOnCurve && zero.janbu && std::isfinite(*zero.janbu);
}

// Reference for clamping the range.
double LambdaGraphWidget::rangeReference() const {
    // The largest finite value among the solutions, the solver's points at lambda 0 and the drawn
    // Bishop and Janbu factors, over the shown curves. Values far from zero lambda are left out,
    // because a curve can shoot up there.
    double ref = 0.0;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (!curveShown(i))
            continue;
        const LambdaCurves &c = curves[i];
        if (c.fs && std::isfinite(*c.fs))
            ref = std::max(ref, *c.fs);
        for (const auto &p : c.solverPoints) {
            if (p.lambda != 0.0)
                continue;
            if (std::isfinite(p.fm))
                ref = std::max(ref, p.fm);
            if (std::isfinite(p.ff))
                ref = std::max(ref, p.ff);
        }
    }
    if (bishopDrawn())
        ref = std::max(ref, *zero.bishop);
    if (janbuDrawn())
        ref = std::max(ref, *zero.janbu);
    // Also catches the case of nothing shown or no positive value, so the clamp range in fitAxes
    // is never empty or reversed.
    if (!(ref > 0.0))
        ref = 1.0;
    return ref;
}

LambdaGraphWidget::Axes LambdaGraphWidget::fitAxes() const {
    const double ref = rangeReference();
    double ymin = std::numeric_limits<double>::infinity();
    double ymax = -std::numeric_limits<double>::infinity();
    // Widens the y range by one value. Non-finite values are skipped, and the rest are clamped to
    // between -ref and 3 ref, so one steep branch cannot flatten the picture: with ref 1.5 a value
    // of 40 counts as 4.5.
    const auto take = [&](double v) {
        if (!std::isfinite(v))
            return;
        v = std::clamp(v, -ref, 3.0 * ref);
        ymin = std::min(ymin, v);
        ymax = std::max(ymax, v);
    };
    if (bishopDrawn())
        take(*zero.bishop);
    if (janbuDrawn())
        take(*zero.janbu);
    // Starting at 0 keeps lambda 0 on the axis, where the Bishop and Janbu markers stand.
    double xmin = 0.0, xmax = 0.0;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (!curveShown(i))
            continue;
        const LambdaCurves &c = curves[i];
        for (const auto &p : c.solverPoints) {
            take(p.fm);
            take(p.ff);
            if (std::isfinite(p.lambda)) {
                xmin = std::min(xmin, p.lambda);
                xmax = std::max(xmax, p.lambda);
            }
        }
        for (double v : c.fmValues)
            take(v);
        for (double v : c.ffValues)
            take(v);
        if (c.fs)
            take(*c.fs);
    }
    Axes range;
    // With no values at all the range is empty, which gives the default axis.
    range.yStep = 0.2;
    const std::pair<double, double> yRange = fitYAxis(ymin, ymax, &range.yStep);
    range.ylo = yRange.first;
    range.yhi = yRange.second;
    // Without a spread in lambda the axis would have no width and Plot::x would divide by zero; 0
    // to 0 becomes -0.5 to 0.5.
    if (!(xmin < xmax)) {
        xmin -= 0.5;
        xmax += 0.5;
    }
    const double xspan = xmax - xmin;
    range.xStep = (xspan > 0.0 && std::isfinite(xspan)) ? tarvelo::graphAxisStep(0.0, xspan) : 1.0;
    // As with the y axis, both ends go outward to multiples of the step.
    range.xlo = std::floor(xmin / range.xStep) * range.xStep;
    range.xhi = std::ceil(xmax / range.xStep) * range.xStep;
    return range;
}

// Lists just what is drawn, so hiding a curve also takes its two entries away and can free a
// legend row.
std::vector<LambdaGraphWidget::LegendEntry> LambdaGraphWidget::legendEntries() const {
    std::vector<LegendEntry> entries;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (!curveShown(i))
            continue;
        const QColor colour = kMethodColour[i & 1];
        entries.push_back({QStringLiteral("%1 %2").arg(curves[i].method, tr("moment")), colour, 0});
        entries.push_back({QStringLiteral("%1 %2").arg(curves[i].method, tr("force")), colour, 1});
    }
    if (bishopDrawn())
        entries.push_back({tr("Bishop"), kBishopColour, 2});
    if (janbuDrawn())
        entries.push_back({tr("Janbu"), kJanbuColour, 3});
    return entries;
}

// Fills at with one position per entry, in the same order, and returns the number of rows, at
// least 1 even without entries. Each y is the middle line of its row, on which the sample is
// centred.
int LambdaGraphWidget::layoutLegend(const std::vector<LegendEntry> &entries, double left,
                                    std::vector<QPointF> &at) const {
    const QFontMetricsF fm(font());
    const double fh = fm.height();
    const double w = width();
    int rows = 1;
    double x = left;
    bool first = true;
    for (const LegendEntry &e : entries) {
        const double tw = fm.horizontalAdvance(e.text);
        // An entry needs 22 pixels for the sample and its gap, then its text. The first one in a
        // row never wraps, so a caption wider than the widget does not leave an empty row behind.
        if (!first && x + 22.0 + tw > w - 16.0) {
            ++rows;
            x = left;
            first = true;
        }
        at.emplace_back(x, 0.9 * fh + (rows - 1) * fh);
        x += 22.0 + tw + 14.0;
        first = false;
    }
    return rows;
}

// Grid, tick labels, the frame and the axis titles.
void LambdaGraphWidget::paintAxes(QPainter &painter, const Plot &plot) const {
    const QFontMetricsF fm(font());
    const double asc = fm.ascent();
    const double L = plot.left, T = plot.top, W = plot.width, H = plot.height;
    const Axes &a = plot.axes;
    QPen gridPen(palette().color(QPalette::Mid), 0.5, Qt::DotLine);
    painter.setPen(gridPen);
    // Each position is computed from the index rather than by adding up steps, so rounding errors
    // do not build up across the grid.
    for (int k = 0; k < a.xLines; ++k) {
        const double x = plot.x(a.xlo + k * a.xStep);
        painter.drawLine(QPointF(x, T), QPointF(x, T + H));
    }
    for (int k = 0; k < a.yLines; ++k) {
        const double y = plot.y(a.ylo + k * a.yStep);
        painter.drawLine(QPointF(L, y), QPointF(L + W, y));
    }
    painter.setPen(palette().color(QPalette::Text));
    for (int k = 0; k < a.xLines; ++k) {
        const double v = a.xlo + k * a.xStep;
        const QString text = tickText(v, a.xStep);
        // The point given to drawText is the left end of the baseline, hence half the width off to
        // centre the text and the ascent added to hang it below the frame.
        painter.drawText(QPointF(plot.x(v) - fm.horizontalAdvance(text) / 2.0, T + H + asc + 3.0), text);
    }
    for (int k = 0; k < a.yLines; ++k) {
        const double v = a.ylo + k * a.yStep;
        const QString text = tickText(v, a.yStep);
        painter.drawText(QPointF(L - 4.0 - fm.horizontalAdvance(text), plot.y(v) + asc / 2.0 - 1.0), text);
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.rect());
    const QString xTitle = tr("Lambda");
    painter.drawText(QPointF(L + W / 2.0 - fm.horizontalAdvance(xTitle) / 2.0, double(height()) - 6.0), xTitle);
    const QString yTitle = tr("Factor of safety");
    painter.save();
    // The origin moves to the middle of the left edge before the turn, so the title can be centred
    // around 0 and reads upwards.
    painter.translate(asc + 2.0, T + H / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QPointF(-fm.horizontalAdvance(yTitle) / 2.0, 0.0), yTitle);
    painter.restore();
}

// The shown curves with their solver points, and a ring at each solution; the points drawn go to
// obstacles, the solutions to roots.
void LambdaGraphWidget::paintCurves(QPainter &painter, const Plot &plot, std::vector<QPointF> &obstacles,
                                    std::vector<Root> &roots) const {
    const QColor textColour = palette().color(QPalette::Text);
    const int fsDecimals = tarvelo::fsDecimalsPreference();
    for (std::size_t i = 0; i < curves.size(); ++i) {
        if (!curveShown(i))
            continue;
        const LambdaCurves &c = curves[i];
        const QColor colour = kMethodColour[i & 1];
        // Draws one curve and records its points. A non-finite value ends the current piece, and
        // the next good point starts a new one, so no line is drawn across a gap.
        const auto line = [&](const std::vector<double> &ls, const std::vector<double> &vs, Qt::PenStyle style) {
            QPainterPath path;
            bool open = false;
            for (std::size_t k = 0; k < ls.size() && k < vs.size(); ++k) {
                if (!std::isfinite(vs[k]) || !std::isfinite(ls[k])) {
                    open = false;
                    continue;
                }
                const QPointF p(plot.x(ls[k]), plot.y(vs[k]));
                if (open)
                    path.lineTo(p);
                else
                    path.moveTo(p);
                open = true;
                obstacles.push_back(p);
            }
            QPen pen(colour, 1.4, style);
            painter.setPen(pen);
            // drawPath also fills with the current brush, and the solver's discs of the previous
            // curve leave a solid one set.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(path);
        };
        line(c.fmLambdas, c.fmValues, Qt::SolidLine);
        line(c.ffLambdas, c.ffValues, Qt::DashLine);
        painter.setPen(QPen(colour, 1.0));
        // Drawn from the solver's own trace, so they appear even where the walked line stops.
        // Filled discs mark moment and open squares force, as the summary text says.
        for (const auto &p : c.solverPoints) {
            if (!std::isfinite(p.lambda))
                continue;
            if (std::isfinite(p.fm)) {
                painter.setBrush(colour);
                painter.drawEllipse(QPointF(plot.x(p.lambda), plot.y(p.fm)), 3.0, 3.0);
            }
            if (std::isfinite(p.ff)) {
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(QRectF(plot.x(p.lambda) - 3.0, plot.y(p.ff) - 3.0, 6.0, 6.0));
            }
        }
        // A method without a solution has neither value and gets no ring or label.
        if (c.fs && c.lambda) {
            const QPointF at(plot.x(*c.lambda), plot.y(*c.fs));
            painter.setPen(QPen(textColour, 1.6));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(at, 7.0, 7.0);
            roots.push_back({at,
                             QStringLiteral("%1 = %2").arg(i == 0 ? QStringLiteral("M-P") : QStringLiteral("Spencer"),
                                                           QString::number(*c.fs, 'f', fsDecimals)),
                             false});
        }
    }
}

// Bishop's and Janbu's factors at lambda 0, when shown.
void LambdaGraphWidget::paintZeroMarkers(QPainter &painter, const Plot &plot, std::vector<Root> &roots) const {
    // Appended after the curve solutions, so these labels are placed last and give way to the ones
    // before them.
    const QColor textColour = palette().color(QPalette::Text);
    if (bishopDrawn()) {
        const QPointF at(plot.x(0.0), plot.y(*zero.bishop));
        painter.setPen(QPen(textColour, 1.0));
        painter.setBrush(kBishopColour);
        painter.drawEllipse(at, 5.5, 5.5);
        roots.push_back({at, tarvelo::bishopLabel(zero), true});
    }
    if (janbuDrawn()) {
        const QPointF at(plot.x(0.0), plot.y(*zero.janbu));
        painter.setPen(QPen(textColour, 1.0));
        painter.setBrush(kJanbuColour);
        painter.drawRect(QRectF(at.x() - 5.0, at.y() - 5.0, 10.0, 10.0));
        roots.push_back({at, tarvelo::janbuLabel(zero), true});
    }
}

// The labels, one after another, each at the first place inside the plot, clear of the labels and
// markers before it, that covers the fewest drawn points; a far one gets a leader line.
void LambdaGraphWidget::paintRootLabels(QPainter &painter, const QRectF &plot, const std::vector<QPointF> &obstacles,
                                        const std::vector<Root> &roots) {
    const QFontMetricsF fm(font());
    const double fh = fm.height();
    const double asc = fm.ascent();
    const std::vector<QPointF> dense = denseObstacles(obstacles);
    std::vector<QRectF> boxes;
    for (const Root &root : roots) {
        const double tw = fm.horizontalAdvance(root.text);
        const double ax = root.anchor.x(), ay = root.anchor.y();
        const std::vector<QPointF> corners = labelCorners(root.anchor, tw, asc, fh);
        // The lambda 0 labels are also kept off the stretches between samples, the solution labels
        // only off the samples themselves.
        const std::vector<QPointF> &points = root.zero ? dense : obstacles;
        int best = -1;
        int bestCount = std::numeric_limits<int>::max();
        for (int k = 0; k < int(corners.size()); ++k) {
            // The far places with a leader line are tried only if none of the eight near ones was
            // admissible, even when the best near one covers some points.
            if (k == 8 && best >= 0)
                break;
            const QRectF box(corners[std::size_t(k)], QSizeF(tw, fh));
            bool admissible = plot.contains(box);
            for (const QRectF &other : boxes)
                if (admissible && box.intersects(other.adjusted(-2, -1, 2, 1)))
                    admissible = false;
            // Tests the markers of all roots, including those whose labels come later, so no label
            // hides a ring or marker.
            for (const Root &r : roots)
                if (admissible && box.intersects(QRectF(r.anchor.x() - 8, r.anchor.y() - 8, 16, 16)))
                    admissible = false;
            if (!admissible)
                continue;
            if (points.empty()) {
                best = k;
                break;
            }
            int count = 0;
            for (const QPointF &p : points)
                if (box.contains(p))
                    ++count;
            // The strict comparison keeps the earlier, preferred place on a tie; a place that
            // covers nothing ends the search at once.
            if (count < bestCount) {
                bestCount = count;
                best = k;
            }
            if (count == 0)
                break;
        }
        // When nothing fits, as in a very small plot, the label still goes to the first place,
        // where it may overlap others or be cut by the clip.
        if (best < 0)
            best = 0;
        const QRectF box(corners[std::size_t(best)], QSizeF(tw, fh));
        boxes.push_back(box);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QPointF(box.left(), box.top() + asc), root.text);
        const bool leader = best > 7;
        if (leader) {
            // Clamping the anchor to the box gives the nearest point of the box. For an anchor at
            // (100, 200) and a box from (110, 120) to (170, 136) the line ends at (110, 136).
            const QPointF near(std::clamp(ax, box.left(), box.right()), std::clamp(ay, box.top(), box.bottom()));
            painter.setPen(QPen(palette().color(QPalette::Mid), 0.8));
            painter.drawLine(root.anchor, near);
        }
        placed.push_back({root.text, box, leader});
    }
}

// Expects at to hold the positions layoutLegend produced for these same entries.
void LambdaGraphWidget::paintLegend(QPainter &painter, const std::vector<LegendEntry> &entries,
                                    const std::vector<QPointF> &at) const {
    const QColor textColour = palette().color(QPalette::Text);
    const double asc = QFontMetricsF(font()).ascent();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const LegendEntry &e = entries[k];
        const double x = at[k].x(), y = at[k].y();
        if (e.kind <= 1) {
            painter.setPen(QPen(e.colour, 1.6, e.kind == 0 ? Qt::SolidLine : Qt::DashLine));
            painter.drawLine(QPointF(x, y), QPointF(x + 18.0, y));
        } else {
            painter.setPen(QPen(textColour, 1.0));
            painter.setBrush(e.colour);
            if (e.kind == 2)
                painter.drawEllipse(QPointF(x + 9.0, y), 5.0, 5.0);
            else
                painter.drawRect(QRectF(x + 4.0, y - 4.5, 9.0, 9.0));
        }
        painter.setPen(textColour);
        painter.drawText(QPointF(x + 22.0, y + asc / 2.0 - 1.0), e.text);
    }
}

LambdaTab::LambdaTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lambdaTab"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QWidget(this);
    // Ignoring the width hint keeps the captions from setting a minimum width for the whole tab;
    // the summary label does the same with its text.
    row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    // Makes one box, checked by default. The row owns it as its parent, and no signal is connected
    // yet when the check is set.
    const auto box = [row, rowLayout](const QString &caption, const char *name) {
        auto *check = new QCheckBox(caption, row);
        check->setObjectName(QLatin1String(name));
        check->setChecked(true);
        rowLayout->addWidget(check);
        return check;
    };
    showMP_ = box(tr("Morgenstern-Price"), "lambdaShowMP");
    showSpencer_ = box(tr("Spencer"), "lambdaShowSpencer");
    showZero_ = box(tr("Bishop / Janbu"), "lambdaShowBishopJanbu");
    rowLayout->addStretch(1);
    layout->addWidget(row);
    graph_ = new LambdaGraphWidget(this);
    layout->addWidget(graph_, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lambdaSummary"));
    summary_->setWordWrap(true);
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The sentences hold the engine's refusal texts: never read as markup.
    summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_);

    // The positions 0 and 1 are those of the records from solveLambdaCurves; the count is tested
    // because there may be no curves yet.
    connect(showMP_, &QCheckBox::toggled, this, [this](bool on) {
        if (graph_->shownCount() >= 1)
            graph_->setShown(0, on);
    });
    connect(showSpencer_, &QCheckBox::toggled, this, [this](bool on) {
        if (graph_->shownCount() >= 2)
            graph_->setShown(1, on);
    });
    connect(showZero_, &QCheckBox::toggled, graph_, &LambdaGraphWidget::setZeroShown);
    // Comes last because it uses the label, the graph and the three boxes.
    setNotRun(tr("Not run"));
}

void LambdaTab::showDefaultChoices() {
    // setChecked emits toggled only on a change, and that signal carries the choice on to the
    // graph.
    for (QCheckBox *box : {showMP_, showSpencer_, showZero_})
        box->setChecked(true);
}

// Drops the result and shows the text in both the summary and the graph. The boxes are disabled
// but keep their checks, which the next setCurves applies.
void LambdaTab::setNotRun(const QString &text) {
    summary_->setText(text);
    graph_->clear(text);
    showMP_->setEnabled(false);
    showSpencer_->setEnabled(false);
    showZero_->setEnabled(false);
}

void LambdaTab::setCurves(std::vector<LambdaCurves> newCurves, LambdaZero zero) {
    QStringList lines;
    // The sentences must be built before the records are moved into the graph below, which leaves
    // newCurves without its contents.
    for (const LambdaCurves &c : newCurves)
        lines << tarvelo::lambdaSummaryLine(c);
    const QString zeroLine = tarvelo::lambdaZeroLine(zero);
    if (!zeroLine.isEmpty())
        lines << zeroLine;
    lines << tr("Discs: Fm (moment); squares: Ff (force), at the lambdas the solver evaluated. Lines: the same "
                "equations between them.");
    summary_->setText(lines.join(QLatin1Char('\n')));
    graph_->setCurves(std::move(newCurves));
    graph_->setZero(std::move(zero));
    // Follows the graph's setCurves, which sizes the flags; only then can the state of the boxes
    // be written to them. This also picks up a box changed while no curves were there.
    if (graph_->shownCount() >= 1)
        graph_->setShown(0, showMP_->isChecked());
    if (graph_->shownCount() >= 2)
        graph_->setShown(1, showSpencer_->isChecked());
    graph_->setZeroShown(showZero_->isChecked());
    showMP_->setEnabled(true);
    showSpencer_->setEnabled(true);
    showZero_->setEnabled(true);
}

bool LambdaTab::hasData() const {
    // The tab keeps no copy of the curves, so the graph's data decides, and it is empty again
    // after setNotRun.
    return !graph_->curveData().empty();
}

const std::vector<LambdaCurves> &LambdaTab::curves() const {
    return graph_->curveData();
}
