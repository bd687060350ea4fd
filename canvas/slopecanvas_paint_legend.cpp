// The colour scale of the F.S. contour: a bar at the top right of the widget, from the lowest
// F.S. of the scale at its foot to the highest at its head, in the colours of the bands the
// contour is filled with, with the isoline values beside it.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace canvaspaint;

namespace {

constexpr double kBarWidth = 12.0;
constexpr double kBarTop = 30.0;
constexpr double kBarMaxHeight = 180.0;
constexpr double kRightRoom = 44.0; // for the values right of the bar
constexpr double kRightGap = 6.0;

} // namespace

std::optional<QRectF> SlopeCanvas::contourLegendBar() const {
    if (results_.resultsHidden || !viewGroupOn(Contour) || results_.contourGrids.empty() ||
        !results_.contourStyle.filledBands)
        return std::nullopt;
    const double height = std::min(kBarMaxHeight, double(this->height()) - kBarTop - 60.0);
    if (height < 40.0)
        return std::nullopt; // too small a widget for a readable scale
    return QRectF(width() - kRightGap - kRightRoom - kBarWidth, kBarTop, kBarWidth, height);
}

void SlopeCanvas::paintContourLegend(QPainter &painter) {
    const std::optional<QRectF> bar = contourLegendBar();
    if (!bar)
        return;
    const double lo = results_.contourFsLow;
    const double hi = std::max(results_.contourFsLow + 1e-9, results_.contourFsHigh);
    const std::vector<double> levels = contourLevels();
    // The band edges of the filling, and a band's value by its rule: the outer bands take the
    // colour just beyond their one level, the others the colour of their middle.
    std::vector<double> edges{-1e300};
    edges.insert(edges.end(), levels.begin(), levels.end());
    edges.push_back(1e300);
    const std::size_t bands = edges.size() - 1;
    const auto bandValue = [&](std::size_t k) {
        if (k == 1)
            return edges[1] - 1e-9;
        if (k == bands)
            return edges[k - 1] + 1e-9;
        return 0.5 * (edges[k - 1] + edges[k]);
    };
    const auto yOf = [&](double v) { return bar->bottom() - (std::clamp(v, lo, hi) - lo) / (hi - lo) * bar->height(); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    for (std::size_t k = 1; k <= bands; ++k) {
        const double y0 = yOf(edges[k - 1]);
        const double y1 = yOf(edges[k]);
        if (!(y0 > y1))
            continue; // a band outside the scale, or of no height on it
        painter.setBrush(contourColour(bandValue(k), lo, hi));
        painter.drawRect(QRectF(bar->left(), y1, bar->width(), y0 - y1));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(plainPen(QColor(60, 60, 60), 1.0));
    painter.drawRect(*bar);

    // The isoline values beside their ticks, thinned out so that they never overlap; the ends of
    // the scale are written as well when no value is written close to them.
    const QFont font = familyFont(painter.font(), 7.0);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double rowHeight = metrics.height();
    const int decimals = std::clamp(int(std::ceil(-std::log10(std::max(1e-6, hi - lo)))) + 2, 2, 4);
    double lastY = 1e300;
    const auto writeValue = [&](double value, double y) {
        painter.drawLine(QPointF(bar->right(), y), QPointF(bar->right() + 3.0, y));
        const QRectF box(bar->right() + 5.0, y - rowHeight / 2.0, kRightRoom - 5.0, rowHeight);
        labelText(painter, "contour scale", box, Qt::AlignLeft | Qt::AlignVCenter,
                  QString::number(value, 'f', decimals));
        lastY = y;
    };
    writeValue(lo, bar->bottom());
    for (double level : levels) {
        const double y = yOf(level);
        if (lastY - y >= rowHeight && y - bar->top() >= rowHeight)
            writeValue(level, y);
    }
    if (lastY - bar->top() >= rowHeight * 0.999)
        writeValue(hi, bar->top());
    const QRectF title(bar->left() - 4.0, bar->top() - rowHeight - 3.0, kRightRoom + kBarWidth, rowHeight);
    labelText(painter, "contour scale", title, Qt::AlignLeft | Qt::AlignVCenter, tr("F.S."));
    painter.restore();
}
