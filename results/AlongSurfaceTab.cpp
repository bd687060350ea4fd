/*
 * Shows the slice forces of one surface as a graph over a faint section, with a table below and a
 * button that copies the table's text. AlongSurfaceTab holds the rows: setSlices passes the
 * section to the graph, fills the table and calls refreshGraph, which builds the curves for the
 * chosen quantity, and setNotRun empties all of it. The graph's setters only store their data and
 * ask for a repaint. The ranges are worked out in paintEvent, which stores the plot rectangle and
 * the x range before paintBackdrop maps the section with them, so the getters for these report the
 * last paint that got that far.
 */
#include "results/AlongSurfaceTab.h"

#include "results/SliceDetailDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelo {

namespace {

// Curves and legend entries both pick their colour by index modulo 2, which keeps them matched; a
// third curve would repeat the first colour.
const QColor kSeriesColours[2] = {QColor(QStringLiteral("#1f6fb2")), QColor(QStringLiteral("#c8551b"))};

// More lines than this cannot come from a fifth of the span; past it the range has lost its step.
constexpr int kMostGridLines = 100;

bool finitePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// The values of the grid lines from low to high, counted rather than stepped to, so that a range
// whose step is lost to rounding cannot run on; empty when the lines cannot be counted.
std::vector<double> gridValues(double low, double high, double step) {
    std::vector<double> values;
    // The small addition keeps the last line when rounding leaves the quotient just short:
    // 3.9999999999 counts as 4, which gives five lines with the one at low.
    const double count = std::floor((high - low) / step + 1e-6);
    // The test for a finite count must come before the cast to int below, since casting NaN or a
    // huge value is undefined.
    if (!std::isfinite(count) || count < 0.0 || count >= kMostGridLines)
        return values;
    // Each value is computed from low, so rounding errors do not add up from line to line.
    for (int k = 0; k <= int(count); ++k)
        values.push_back(low + k * step);
    return values;
}

QColor withAlpha(QColor colour, int alpha) {
    colour.setAlpha(alpha);
    return colour;
}

} // namespace

double graphAxisStep(double smallest, double largest) {
    const double span = largest - smallest;
    // Written as a negated comparison so that a NaN span is caught as well as a zero or negative
    // one; the logarithm below needs a positive number.
    if (!(span > 0.0) || !std::isfinite(span))
        return 1.0;
    const double raw = span / 5.0;
    const double base = std::pow(10.0, std::floor(std::log10(raw)));
    // r is the raw step scaled to lie between 1 and 10. A span of 130 gives raw 26, base 10 and r
    // 2.6, so the step is 20; a span of 37 gives raw 7.4 and a step of 5; a span of 40 gives raw 8
    // and a step of 10.
    const double r = raw / base;
    if (r < 1.5)
        return base;
    if (r < 3.5)
        return 2.0 * base;
    if (r < 7.5)
        return 5.0 * base;
    return 10.0 * base;
}

SurfaceGraphWidget::SurfaceGraphWidget(QWidget *parent) : QWidget(parent) {
    setMinimumSize(160, 120);
    setAutoFillBackground(true);
}

// Leaves the backdrop alone, so the tab can switch quantity without handing over the section
// again.
void SurfaceGraphWidget::setSeries(std::vector<SurfaceSeries> series, const QString &yTitle) {
    series_ = std::move(series);
    yTitle_ = yTitle;
    message_.clear();
    update();
}

// showBackdrop_ is kept, because it mirrors the tab's check box and is not part of the results.
// The plot rectangle and axis ranges also keep their values from the last paint.
void SurfaceGraphWidget::clear(const QString &message) {
    series_.clear();
    backdrop_.clear();
    slices_.clear();
    outline_.clear();
    slipLine_.clear();
    message_ = message;
    update();
}

// Nothing is cut or measured here, because the part of the section to show depends on the x range
// that the next paint finds from the curves.
void SurfaceGraphWidget::setBackdrop(QVector<QPolygonF> polygons, std::vector<SliceForceData> rows) {
    backdrop_ = std::move(polygons);
    slices_ = std::move(rows);
    update();
}

void SurfaceGraphWidget::setShowBackdrop(bool show) {
    showBackdrop_ = show;
    update();
}

// The x scale is that of the curves, but y is stretched to fill the height, so the section is not
// drawn to scale. The division by the x range is sound because the members start as 0 and 1 and
// paintEvent only stores a range with x0 < x1.
QPointF SurfaceGraphWidget::backdropToPixel(QPointF p) const {
    const QRectF &r = plotRect_;
    const double x = r.left() + (p.x() - xMin_) / (xMax_ - xMin_) * r.width();
    if (!(backdropYMin_ < backdropYMax_))
        return QPointF(x, r.center().y());
    // A twentieth of the height stays free at both ends: in a plot 200 pixels high, the lowest
    // section point lies 10 above the bottom edge and the highest 10 below the top edge.
    const double pad = 0.05 * r.height();
    const double y = (r.top() + r.height() - pad) -
                     (p.y() - backdropYMin_) / (backdropYMax_ - backdropYMin_) * (r.height() - 2 * pad);
    return QPointF(x, y);
}

void SurfaceGraphWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QColor base = pal.color(QPalette::Base);
    const QColor text = pal.color(QPalette::Text);
    const QColor mid = pal.color(QPalette::Mid);
    painter.fillRect(rect(), base);

    if (series_.empty()) {
        painter.setPen(text);
        painter.drawText(QRectF(rect()).adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, message_);
        return;
    }

    // The data range over the points with both coordinates finite; y always includes 0.
    double lowX = std::numeric_limits<double>::infinity();
    // Starting from opposite infinities lets the first finite point set both ends.
    double highX = -lowX;
    double lowY = 0.0, highY = 0.0;
    bool anyPoint = false;
    for (const SurfaceSeries &s : series_) {
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (!finitePoint(s.x[i], s.y[i]))
                continue;
            anyPoint = true;
            lowX = std::min(lowX, s.x[i]);
            highX = std::max(highX, s.x[i]);
            lowY = std::min(lowY, s.y[i]);
            highY = std::max(highY, s.y[i]);
        }
    }
    // Nothing to scale the axes by: only the background.
    if (!anyPoint)
        return;
    // One point, or several at the same x, has no width to scale by: a lone point at x = 5 gets
    // the range 4 to 6.
    if (!(lowX < highX)) {
        lowX -= 1.0;
        highX += 1.0;
    }
    // As the range already includes 0, this happens only when the finite points all have y = 0;
    // the axis then runs from -1 to 1.
    if (!(lowY < highY)) {
        lowY -= 1.0;
        highY += 1.0;
    }
    const double stepX = graphAxisStep(lowX, highX);
    const double stepY = graphAxisStep(lowY, highY);

    const QFontMetricsF fm(font());
    const double h = fm.height();
    const double ascent = fm.ascent();
    // The room for the y labels comes from a fixed sample text, so the left edge of the plot does
    // not shift when the quantity changes.
    const double labelRoom = fm.horizontalAdvance(QStringLiteral("-00000.0"));
    const double left = h + labelRoom + 8.0;
    const double top = 2.0 * h + 8.0;
    const double plotWidth = width() - left - 16.0;
    const double plotHeight = height() - top - (2.0 * h + 10.0);
    if (plotWidth < 40.0 || plotHeight < 40.0)
        return;

    // The ends are rounded outwards to whole steps. Data from 12.3 to 47.9 has a step of 5 and
    // gets an axis from 10 to 50. On the y axis this also puts a grid line at 0.
    const double x0 = std::floor(lowX / stepX) * stepX;
    const double x1 = std::ceil(highX / stepX) * stepX;
    const double y0 = std::floor(lowY / stepY) * stepY;
    const double y1 = std::ceil(highY / stepY) * stepY;
    // Coordinates so far from 0 that the step is lost, or beyond the doubles: nothing to map by.
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || !(x0 < x1) || !(y0 < y1))
        return;
    // These members must be set before paintBackdrop runs, since it cuts the section to the x
    // range and backdropToPixel maps through them.
    plotRect_ = QRectF(left, top, plotWidth, plotHeight);
    xMin_ = x0;
    xMax_ = x1;
    yMin_ = y0;
    yMax_ = y1;
    const auto px = [&](double x) { return left + (x - x0) / (x1 - x0) * plotWidth; };
    // Subtracted from the bottom edge because pixel y grows downwards.
    const auto py = [&](double y) { return top + plotHeight - (y - y0) / (y1 - y0) * plotHeight; };

    // Painted before the grid and the curves so that they lie on top of it.
    if (showBackdrop_ && !slices_.empty())
        paintBackdrop(painter);

    const std::vector<double> gridX = gridValues(x0, x1, stepX);
    const std::vector<double> gridY = gridValues(y0, y1, stepY);
    QPen gridPen(mid, 0.5, Qt::DotLine);
    painter.setPen(gridPen);
    for (double x : gridX)
        painter.drawLine(QPointF(px(x), top), QPointF(px(x), top + plotHeight));
    for (double y : gridY)
        painter.drawLine(QPointF(left, py(y)), QPointF(left + plotWidth, py(y)));

    const auto label = [](double value, double step) {
        // Rounding can leave the line at zero with a tiny negative value, which would be labelled
        // "-0".
        if (std::fabs(value) < 1e-6 * step)
            value = 0.0;
        // Just enough decimals to tell neighbouring lines apart: a step of 0.5 gives one, 0.02
        // gives two, and 20 gives none.
        const int decimals = std::max(0, int(std::ceil(-std::log10(step))));
        return QString::number(value, 'f', decimals);
    };
    painter.setPen(text);
    for (double x : gridX) {
        const QString t = label(x, stepX);
        painter.drawText(QPointF(px(x) - fm.horizontalAdvance(t) / 2.0, top + plotHeight + ascent + 3.0), t);
    }
    for (double y : gridY) {
        const QString t = label(y, stepY);
        painter.drawText(QPointF(left - 4.0 - fm.horizontalAdvance(t), py(y) + ascent / 2.0 - 1.0), t);
    }

    painter.setPen(QPen(text, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plotRect_);
    // A solid line over the dotted grid marks where the values change sign.
    if (y0 <= 0.0 && 0.0 <= y1)
        painter.drawLine(QPointF(left, py(0.0)), QPointF(left + plotWidth, py(0.0)));

    const QString xTitle = tr("x (m)");
    painter.drawText(QPointF(left + plotWidth / 2.0 - fm.horizontalAdvance(xTitle) / 2.0, height() - 6.0), xTitle);
    // The title is drawn in a turned coordinate system with its origin at mid-height, so half the
    // text's width centres it along the axis. Without the restore, the curves below would be
    // turned too.
    painter.save();
    painter.translate(ascent + 2.0, top + plotHeight / 2.0);
    painter.rotate(-90.0);
    painter.drawText(QPointF(-fm.horizontalAdvance(yTitle_) / 2.0, 0.0), yTitle_);
    painter.restore();

    for (std::size_t i = 0; i < series_.size(); ++i) {
        const SurfaceSeries &s = series_[i];
        const QColor colour = kSeriesColours[i % 2];
        // A point that is not finite ends a piece; the next finite point starts another.
        QPainterPath path;
        bool inPiece = false;
        std::vector<QPointF> markers;
        for (std::size_t k = 0; k < s.x.size() && k < s.y.size(); ++k) {
            if (!finitePoint(s.x[k], s.y[k])) {
                inPiece = false;
                continue;
            }
            const QPointF p(px(s.x[k]), py(s.y[k]));
            if (inPiece)
                path.lineTo(p);
            else
                path.moveTo(p);
            inPiece = true;
            // A finite point between two gaps gets no line, so its marker is the only thing that
            // shows it.
            markers.push_back(p);
        }
        painter.setPen(QPen(colour, 1.6, Qt::SolidLine));
        // The brush still holds the previous curve's marker colour here, and drawPath would fill
        // the area under an open path with it.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (const QPointF &p : markers)
            painter.drawEllipse(p, 2.5, 2.5);
    }

    const double legendY = 0.9 * h;
    double entryX = left;
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < series_.size(); ++i) {
        painter.setPen(QPen(kSeriesColours[i % 2], 2.0));
        painter.drawLine(QPointF(entryX, legendY), QPointF(entryX + 18.0, legendY));
        painter.setPen(text);
        painter.drawText(QPointF(entryX + 22.0, legendY + ascent / 2.0 - 1.0), series_[i].name);
        entryX += fm.horizontalAdvance(series_[i].name) + 40.0;
    }
}

void SurfaceGraphWidget::paintBackdrop(QPainter &painter) {
    // The window is so tall that in practice only x cuts the polygons. Cutting before measuring
    // keeps the ground far outside the graph from flattening the part in view.
    const QPolygonF window(QRectF(QPointF(xMin_, -1e9), QPointF(xMax_, 1e9)));
    std::vector<QPolygonF> cut;
    for (const QPolygonF &polygon : backdrop_) {
        QPolygonF part = polygon.intersected(window);
        if (part.size() > 2)
            cut.push_back(std::move(part));
    }
    // Rebuilt at each paint of the backdrop and kept in members so that outline() and slipLine()
    // return what was drawn.
    outline_ = slidingMassOutline(slices_);
    slipLine_ = slipSurfaceLine(slices_);

    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const auto measure = [&](const QPointF &p) {
        if (!std::isfinite(p.y()))
            return;
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    };
    for (const QPolygonF &polygon : cut)
        std::for_each(polygon.begin(), polygon.end(), measure);
    // The slip line needs no measuring of its own, because its points are base corners already in
    // the outline.
    std::for_each(outline_.begin(), outline_.end(), measure);
    if (!(low < high) && std::isfinite(low)) {
        low -= 1.0;
        high += 1.0;
    }
    // With no finite y at all, low and high are still the infinities they started with, which the
    // widening above leaves alone; a range of 0 to 1 stands in.
    if (!std::isfinite(low) || !std::isfinite(high)) {
        low = 0.0;
        high = 1.0;
    }
    // Must be stored before mapped is called, since backdropToPixel reads both.
    backdropYMin_ = low;
    backdropYMax_ = high;

    const auto mapped = [this](const QList<QPointF> &points) {
        QPolygonF out;
        out.reserve(points.size());
        for (const QPointF &p : points) {
            // Nothing is drawn to a point that is not finite.
            if (finitePoint(p.x(), p.y()))
                out << backdropToPixel(p);
        }
        return out;
    };

    const QPalette &pal = palette();
    painter.save();
    // The outline and the slip line are not cut to the x range. The stress curves run only between
    // the middles of the outer slices, so the mass can reach past the axes.
    painter.setClipRect(plotRect_);
    painter.setPen(QPen(withAlpha(pal.color(QPalette::Mid), 110), 0.8, Qt::SolidLine));
    painter.setBrush(withAlpha(pal.color(QPalette::Mid), 28));
    for (const QPolygonF &polygon : cut)
        painter.drawPolygon(mapped(polygon));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(pal.color(QPalette::Text), 22));
    painter.drawPolygon(mapped(outline_));
    painter.setPen(QPen(withAlpha(pal.color(QPalette::Text), 120), 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(mapped(slipLine_));
    painter.restore();
}

AlongSurfaceTab::AlongSurfaceTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("alongSurfaceTab"));
    auto *layout = new QVBoxLayout(this);

    auto *headingRow = new QHBoxLayout;
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("alongSurfaceHeading"));
    heading_->setWordWrap(true);
    // The ignored width hint lets a long title wrap instead of forcing the tab to be wide.
    heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headingRow->addWidget(heading_, 1);
    showSection_ = new QCheckBox(tr("Section behind the graph"), this);
    showSection_->setObjectName(QStringLiteral("alongShowSection"));
    showSection_->setChecked(true);
    showSection_->setToolTip(
        tr("The section, the sliding mass and the slip surface drawn faintly under the curves, at the same x"));
    headingRow->addWidget(showSection_, 0, Qt::AlignTop);
    layout->addLayout(headingRow);

    auto *controlRow = new QHBoxLayout;
    quantity_ = new QComboBox(this);
    quantity_->setObjectName(QStringLiteral("alongSurfaceQuantity"));
    // The order must match AlongQuantity, because refreshGraph casts the index straight to it.
    quantity_->addItems({tr("Normal stress at the base"), tr("Shear stress at the base"), tr("Interslice forces")});
    quantity_->setToolTip(tr("What the graph shows along the reported slip surface"));
    quantity_->setMinimumWidth(14 * quantity_->fontMetrics().averageCharWidth());
    controlRow->addWidget(quantity_);
    copyButton_ = new QPushButton(tr("Copy all slices"), this);
    copyButton_->setObjectName(QStringLiteral("alongSurfaceCopy"));
    copyButton_->setToolTip(tr("Copy every slice's forces as one table (tab-separated, a header row with units). The "
                               "same table as Results > Slice forces.") +
                            QLatin1Char('\n') + sliceWeightToolTip());
    controlRow->addWidget(copyButton_);
    controlRow->addStretch();
    layout->addLayout(controlRow);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    graph_ = new SurfaceGraphWidget(splitter);
    graph_->setObjectName(QStringLiteral("alongSurfaceGraph"));
    table_ = new QTableWidget(splitter);
    table_->setObjectName(QStringLiteral("alongSurfaceTable"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setMinimumSize(80, 60);
    splitter->addWidget(graph_);
    splitter->addWidget(table_);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    // Connected after the items are added, so the index change from adding them does not reach the
    // slot.
    connect(quantity_, &QComboBox::currentIndexChanged, this, &AlongSurfaceTab::onQuantityChanged);
    connect(copyButton_, &QPushButton::clicked, this, &AlongSurfaceTab::onCopyAllSlices);
    connect(showSection_, &QCheckBox::toggled, graph_, &SurfaceGraphWidget::setShowBackdrop);

    // Comes last because it uses all the widgets created above.
    setNotRun(tr("Not run"));
}

AlongSurfaceTab::~AlongSurfaceTab() = default;

// The widgets' own change signals carry the new values to the graph, so no repaint is asked for
// here.
void AlongSurfaceTab::showDefaultChoices() {
    showSection_->setChecked(true);
    quantity_->setCurrentIndex(0);
}

void AlongSurfaceTab::setNotRun(const QString &text) {
    slices_.clear();
    heading_->setText(text);
    // QTableWidget::clear() removes items and headers but keeps the dimensions, hence the two
    // counts set to 0.
    table_->clear();
    table_->setRowCount(0);
    table_->setColumnCount(0);
    quantity_->setEnabled(false);
    copyButton_->setEnabled(false);
    showSection_->setEnabled(false);
    graph_->clear(text);
}

void AlongSurfaceTab::setSlices(std::vector<SliceForceData> rows, QVector<QPolygonF> polygons) {
    slices_ = std::move(rows);
    // slices_ is copied here, as the tab still needs its rows for the table, the curves and the
    // clipboard. With no rows, setNotRun below drops this backdrop again.
    graph_->setBackdrop(std::move(polygons), slices_);
    if (slices_.empty()) {
        setNotRun(tr("Not run"));
        return;
    }
    // The first line is used as the heading, the second as column headers and the rest as table
    // rows. Skipping empty parts avoids an extra row after a final line feed.
    const QStringList lines = SliceDetailDialog::allSlicesText(slices_).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    heading_->setText(lines.value(0));
    const QStringList headers = lines.value(1).split(QLatin1Char('\t'));
    table_->clear();
    table_->setColumnCount(int(headers.size()));
    table_->setHorizontalHeaderLabels(headers);
    // A text of 14 lines gives 12 rows; the lower bound guards against a text with fewer than two
    // lines.
    table_->setRowCount(std::max(0, int(lines.size()) - 2));
    for (int i = 2; i < lines.size(); ++i) {
        // Empty parts are kept here, unlike in the split into lines, so that a blank cell does not
        // pull later values into the wrong column.
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size(); ++j) {
            auto *item = new QTableWidgetItem(fields[j]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_->setItem(i - 2, j, item);
        }
    }
    table_->resizeColumnsToContents();
    quantity_->setEnabled(true);
    copyButton_->setEnabled(true);
    showSection_->setEnabled(true);
    // Takes back the "Copied" wording that onCopyAllSlices leaves on the button.
    copyButton_->setText(tr("Copy all slices"));
    refreshGraph();
}

void AlongSurfaceTab::refreshGraph() {
    if (slices_.empty())
        return;
    // An index of -1, which a combo box has when nothing is selected, falls back to the first
    // quantity.
    const int index = std::clamp(quantity_->currentIndex(), 0, 2);
    const auto quantity = AlongQuantity(index);
    graph_->setSeries(alongSurfaceSeries(slices_, quantity), alongAxisTitle(quantity));
}

// The index is ignored because refreshGraph reads it from the combo box itself.
void AlongSurfaceTab::onQuantityChanged(int) {
    refreshGraph();
}

void AlongSurfaceTab::onCopyAllSlices() {
    if (slices_.empty())
        return;
    QGuiApplication::clipboard()->setText(SliceDetailDialog::allSlicesText(slices_), QClipboard::Clipboard);
    copyButton_->setText(tr("Copied %1 slices").arg(slices_.size()));
}

} // namespace tarvelo
