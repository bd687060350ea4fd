// Painting: the fixed order of the layers and the layers of the section itself (soil bands,
// regions, ground, water, loads, crack, reinforcement, points, annotations). The analysis
// overlays, search areas, labels, axes and editing previews have files of their own.
#include "canvas/PolylineHeight.h"
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <vector>

using namespace canvaspaint;
using tarvelo::ObjectKind;
using tarvelo::packItemEnd;

namespace {

// Which handles of one list of points are drawn. A handle whose circle cannot reach the widget is
// left out. Of a list longer than the widget is wide (a surveyed line: its handles cannot all stand
// apart), a handle whose centre falls in the same quarter of a pixel as the handle drawn last is
// left out too: at a far zoom several points share a pixel, and their further stamps cover the
// same band and only darken its antialiased rim. A quarter of a pixel keeps every pixel inside the
// band under the pen's ring of a drawn handle, as the handles left out would leave it (half a pixel
// lets the ring's inner, antialiased edge show inside the band). The caller still draws a pressed or
// hovered handle.
class HandleThinning {
public:
    HandleThinning(const QWidget &widget, std::size_t count)
        : reach_(QRectF(widget.rect()).adjusted(-kReach, -kReach, kReach, kReach)),
          thin_(count > static_cast<std::size_t>(std::max(widget.width(), 0))) {}

    bool inReach(QPointF at) const { return reach_.contains(at); }
    // The list is crowded and only one handle a quarter of a pixel is drawn.
    bool thinned() const { return thin_; }

    bool drawn(QPointF at) {
        if (!reach_.contains(at))
            return false;
        if (!thin_)
            return true;
        const QPoint step(static_cast<int>(std::floor(at.x() * kSteps)), static_cast<int>(std::floor(at.y() * kSteps)));
        if (step == last_)
            return false;
        last_ = step;
        return true;
    }

private:
    // The largest handle (radius 6, pressed) with its pen and antialiasing.
    static constexpr double kReach = 8.0;
    static constexpr double kSteps = 4.0; // steps to a pixel
    canvaspaint::PointWithin reach_;
    bool thin_;
    QPoint last_{std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
};

// The handles of a crowded list stamped from pictures of one handle, one for each eighth of a pixel its centre may
// fall on: the circle the painter would draw there, to that eighth of a pixel, for the cost of a small copy (a
// surveyed outline stamps thousands). Only on a raster whose pixels are the painter's (shifted by whole pixels at
// most: no scaling, no opacity), where a copy of pixels is what the painter draws; elsewhere the handle is drawn.
// The pictures are kept from paint to paint for the few handle looks there are.
class HandleStamps {
    static constexpr int kSteps = 8; // steps to a pixel of a stamp's place
    // Room for the largest list handle (radius 4), its pen and its antialiased rim.
    static constexpr int kCentre = 7;
    static constexpr int kSize = 2 * kCentre + 1;

public:
    HandleStamps(const QPainter &painter, double radius, const QColor &fill, const QColor &edge)
        : pictures_(picturesOf(radius, fill, edge)),
          usable_(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                  wholePixelShift(painter.deviceTransform()) && painter.opacity() == 1.0 &&
                  painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                  painter.testRenderHint(QPainter::Antialiasing)) {}

    bool usable() const { return usable_; }

    void stamp(QPainter &painter, QPointF at) {
        int ix = static_cast<int>(std::floor(at.x()));
        int iy = static_cast<int>(std::floor(at.y()));
        int qx = static_cast<int>(std::lround((at.x() - ix) * kSteps));
        int qy = static_cast<int>(std::lround((at.y() - iy) * kSteps));
        if (qx == kSteps) {
            ++ix;
            qx = 0;
        }
        if (qy == kSteps) {
            ++iy;
            qy = 0;
        }
        painter.drawImage(QPoint(ix - kCentre, iy - kCentre), pictures_->picture(qx, qy));
    }

private:
    // The pictures of one look of handle, each drawn when first stamped.
    class Pictures {
    public:
        Pictures(double radius, const QColor &fill, const QColor &edge) : radius_(radius), fill_(fill), edge_(edge) {}

        bool sameLook(double radius, const QColor &fill, const QColor &edge) const {
            return radius_ == radius && fill_ == fill && edge_ == edge;
        }

        const QImage &picture(int qx, int qy) {
            QImage &p = pictures_[std::size_t(qy * kSteps + qx)];
            if (!p.isNull())
                return p;
            p = QImage(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
            p.fill(Qt::transparent);
            {
                QPainter on(&p);
                on.setRenderHint(QPainter::Antialiasing);
                on.setPen(plainPen(edge_, 1.0));
                on.setBrush(fill_);
                on.drawEllipse(QPointF(kCentre + double(qx) / kSteps, kCentre + double(qy) / kSteps), radius_, radius_);
            }
            return p;
        }

    private:
        double radius_;
        QColor fill_, edge_;
        std::array<QImage, std::size_t(kSteps *kSteps)> pictures_;
    };

    // A paint stamps a handful of looks (ground, outline and loose points), the same from paint to paint.
    static std::shared_ptr<Pictures> picturesOf(double radius, const QColor &fill, const QColor &edge) {
        thread_local std::vector<std::shared_ptr<Pictures>> kept;
        for (const auto &p : kept)
            if (p->sameLook(radius, fill, edge))
                return p;
        if (kept.size() >= 8)
            kept.erase(kept.begin());
        kept.push_back(std::make_shared<Pictures>(radius, fill, edge));
        return kept.back();
    }

    // A widget is painted into its window's pixels shifted by its place there.
    static bool wholePixelShift(const QTransform &transform) {
        return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
               transform.dy() == std::floor(transform.dy());
    }

    std::shared_ptr<Pictures> pictures_; // shared with the kept ones, which may let it go meanwhile
    bool usable_;
};

void strokeLineInColumns(QPainter &painter, const QPolygonF &poly, bool closed, const QRectF &area);
void strokeLineWhole(QPainter &painter, const QPolygonF &poly, bool closed, const QRectF &);

} // namespace

// What one paint lists and reuses starts empty and is left so: what a paint keeps is kept by the widget.
struct SlopeCanvas::PaintScope {
    SlopeCanvas &canvas;
    PaintScope(SlopeCanvas &c, bool reuse) : canvas(c) {
        canvas.painted_.drawnLabels.clear();
        canvas.pendingLabels.clear();
        canvas.unplacedSpare_.swap(canvas.painted_.unplacedLabels);
        canvas.painted_.unplacedLabels.clear();
        canvas.painted_.fsLabelBox.reset();
        canvas.painted_.depthLabelBoxes.clear();
        canvas.backgroundDrawn = false;
        canvas.paintReuse_ = {};
        canvas.paintReuse_.on = reuse;
    }
    ~PaintScope() { canvas.paintReuse_ = {}; }
};

void SlopeCanvas::paintEvent(QPaintEvent *e) {
    Q_UNUSED(e);
    const PaintScope scope(*this, true);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!paintUnderLayersFromKept(painter))
        paintUnderLayers(painter, nullptr); // 2 to 7
    paintOverLayers(painter);
}

void SlopeCanvas::paintOverLayers(QPainter &painter) {
    paintBoundaryPoints(painter);        // 8
    paintWaterTable(painter);            // 9
    paintLiveLoads(painter);             // 10
    paintContours(painter);              // 11
    paintCaseOverlays(painter);          // 12
    paintSlidingMass(painter);           // 13
    paintTrialCircle(painter);           // 14
    paintSliceDiagram(painter);          // 15
    paintSearchAreas(painter);           // 16
    paintSlipPolyline(painter);          // 17
    paintTensionCrack(painter);          // 18
    paintReinforcement(painter);         // 19
    paintLoosePoints(painter);           // 20
    // 21: the point numbers are placed straight from the points with the labels (placePendingLabels).
    paintAxes(painter);                  // 22
    paintAnnotations(painter);           // 23
    paintEditPreviews(painter);          // 24 to 27
    queueRegionNames(&poleOfInaccessibility); // 28
    paintTableHighlight(painter);        // 29
    paintSlipLimits(painter);            // 30
    paintOriginMarker(painter);          // 31
    paintEmptyHint(painter);             // 32
    paintSelection(painter);             // 33
    placePendingLabels(painter);         // 34
    paintRubberBandAndSnapMark(painter); // 35, 36
}

// An image of the widget's size over its background, painted as a paint of the widget starts: the widget's pen,
// font and background.
QImage SlopeCanvas::paintedImage(QImage::Format format, const std::function<void(QPainter &)> &layers) {
    QImage image(size(), format);
    image.fill(palette().color(backgroundRole()));
    QPainter painter(&image);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    painter.setBackground(palette().brush(backgroundRole()));
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    layers(painter);
    return image;
}

QImage SlopeCanvas::paintedAfresh(QImage::Format format) {
    const PaintScope scope(*this, true);
    return paintedImage(format, [this](QPainter &painter) {
        paintUnderLayers(painter, nullptr);
        paintOverLayers(painter);
    });
}

QImage SlopeCanvas::paintedPlain(QImage::Format format) {
    const PaintScope scope(*this, false);
    return paintedImage(format, [this](QPainter &painter) {
        paintSoilBands(painter);
        paintGridDots(painter);
        paintBackgroundDrawing(painter);
        paintRegionsPlain(painter);
        paintGroundAndLayerLines(painter, QRectF(rect()), &strokeLineWhole);
        paintBoundaryPointsPlain(painter);
        paintWaterTablePlain(painter);
        paintLiveLoads(painter);
        paintContours(painter);
        paintCaseOverlays(painter);
        paintSlidingMass(painter);
        paintTrialCircle(painter);
        paintSliceDiagram(painter);
        paintSearchAreasPlain(painter);
        paintSlipPolyline(painter);
        paintTensionCrack(painter);
        paintReinforcement(painter);
        if (viewGroupOn(Points))
            paintHandleRowPlain(painter, ObjectKind::LoosePoint, scene_.standalonePoints, 4.0, QColor(50, 100, 190),
                                QColor(25, 55, 110));
        queuePointNumbersPlain();
        paintAxes(painter);
        paintAnnotations(painter);
        paintEditPreviews(painter);
        queueRegionNames(&poleOfInaccessibilityPlain);
        paintTableHighlight(painter);
        paintSlipLimits(painter);
        paintOriginMarker(painter);
        paintEmptyHint(painter);
        paintSelection(painter);
        placePendingLabelsPlain(painter);
        paintRubberBandAndSnapMark(painter);
    });
}

void SlopeCanvas::paintUnderLayers(QPainter &painter, const QRectF *within) {
    paintSoilBands(painter);             // 2
    paintGridDots(painter);              // 3
    paintBackgroundDrawing(painter);     // 4
    paintRegions(painter, within);       // 5
    paintGroundAndLayerLines(painter, within ? *within : QRectF(rect()), &strokeLineInColumns); // 6, 7
}

void SlopeCanvas::paintHandle(QPainter &painter, ObjectKey key, QPointF at, double radius, const QColor &fill,
                              const QColor &edge) {
    double r = radius;
    QColor colour = fill;
    if (editing_.pointDragActive && dragKey == key) {
        r = 6.0;
        colour = kPressedColour;
    } else if (editing_.hoverKey && *editing_.hoverKey == key) {
        r = 5.5;
        colour = kHoveredColour;
    }
    painter.setPen(plainPen(edge, 1.0));
    painter.setBrush(colour);
    painter.drawEllipse(at, r, r);
}

// ---- Ground-profile mode: soil bands between the layer lines ----

void SlopeCanvas::paintSoilBands(QPainter &painter) {
    if (view_.regionsMode || ground().size() < 2 || !viewGroupOn(SoilColours))
        return;
    const double x0 = ground().front().first;
    const double xN = ground().back().first;
    if (!(x0 < xN))
        return;
    static const QColor kLayerColors[3] = {QColor(196, 164, 132), QColor(176, 144, 112), QColor(156, 124, 92)};
    const std::size_t n = scene_.regionOutlines.size();
    constexpr int kSamples = 80;
    painter.setPen(Qt::NoPen);
    const tarvelo::PolylineHeight groundAt(ground(), tarvelo::heightOnGroundPlain);
    std::vector<tarvelo::PolylineHeight> lineAt;
    lineAt.reserve(n);
    for (const PointList &line : scene_.regionOutlines)
        lineAt.emplace_back(line, tarvelo::heightOnLinePlain);
    for (std::size_t k = 0; k <= n; ++k) {
        QPolygonF band;
        std::vector<QPointF> bottom;
        for (int i = 0; i <= kSamples; ++i) {
            const double x = x0 + i * (xN - x0) / kSamples;
            const double ground = groundAt(x);
            const double top = k == 0 ? ground : std::min(ground, lineAt[k - 1](x));
            const double low = k < n ? std::min(ground, lineAt[k](x)) : std::min(ground, worldYMin);
            band << worldToScreen(x, top);
            bottom.push_back(worldToScreen(x, low));
        }
        for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
            band << *it;
        painter.setBrush(kLayerColors[std::min<std::size_t>(k, 2)]);
        painter.drawPolygon(band);
    }
}

void SlopeCanvas::paintGridDots(QPainter &painter) {
    const double s = aids_.snapSpacing;
    if (!aids_.gridVisible || background_.printed || !(s > 1e-9) || s * currentScale() < 8.0)
        return;
    const QPointF a = screenToWorld(QPointF(0.0, 0.0));
    const QPointF b = screenToWorld(QPointF(width(), height()));
    const double xmin = std::min(a.x(), b.x()), xmax = std::max(a.x(), b.x());
    const double ymin = std::min(a.y(), b.y()), ymax = std::max(a.y(), b.y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(150, 150, 160, 140));
    const long long i0 = static_cast<long long>(std::ceil(xmin / s));
    const long long j0 = static_cast<long long>(std::ceil(ymin / s));
    for (long long i = i0; i * s <= xmax; ++i)
        for (long long j = j0; j * s <= ymax; ++j)
            painter.drawEllipse(worldToScreen(i * s, j * s), 0.9, 0.9);
}

void SlopeCanvas::paintBackgroundDrawing(QPainter &painter) {
    if (!backgroundShown() || background_.printed)
        return;
    const QPointF p0 = worldToScreen(0.0, 0.0);
    const QPointF p1 = worldToScreen(1.0, 0.0);
    const QPointF p2 = worldToScreen(0.0, 1.0);
    const QTransform worldToWidget(p1.x() - p0.x(), p1.y() - p0.y(), p2.x() - p0.x(), p2.y() - p0.y(), p0.x(), p0.y());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(background_.opacity);
    painter.setTransform(background_.transform * worldToWidget);
    painter.drawImage(QPointF(0.0, 0.0), background_.image);
    painter.restore();
    backgroundDrawn = true;
}

// ---- Regions ----

namespace {

// Interval of a same-material neighbour edge (c, d) lying on the edge a-b, in edge parameters.
std::optional<std::pair<double, double>> coveredPart(QPointF a, QPointF b, QPointF c, QPointF d) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double len = std::sqrt(len2);
    auto offLine = [&](QPointF p) { return std::abs(ab.x() * (p.y() - a.y()) - ab.y() * (p.x() - a.x())) / len; };
    if (offLine(c) > 1e-6 || offLine(d) > 1e-6)
        return std::nullopt;
    double t0 = QPointF::dotProduct(c - a, ab) / len2;
    double t1 = QPointF::dotProduct(d - a, ab) / len2;
    if (t0 > t1)
        std::swap(t0, t1);
    t0 = std::clamp(t0, 0.0, 1.0);
    t1 = std::clamp(t1, 0.0, 1.0);
    return std::make_pair(t0, t1);
}

// The extent of a run of edges (one edge, or a block of an outline's consecutive edges), widened beyond
// the micrometre within which an edge covers another and beyond any rounding of that test.
} // namespace

struct SlopeCanvas::EdgeBlock {
    static constexpr std::size_t kEdges = 64;
    double left, top, right, bottom;
    bool everywhere; // a NaN coordinate: the plain test is not sure to pass it by
    bool near(const EdgeBlock &other) const {
        return everywhere || other.everywhere ||
               (left <= other.right && right >= other.left && top <= other.bottom && bottom >= other.top);
    }
};

namespace {

using EdgeBlock = SlopeCanvas::EdgeBlock;

EdgeBlock widened(double left, double top, double right, double bottom, bool nan) {
    const double size = std::max({std::abs(left), std::abs(right), std::abs(top), std::abs(bottom)});
    const double margin = 1e-5 + 1e-9 * size;
    return {left - margin, top - margin, right + margin, bottom + margin, nan || !std::isfinite(size)};
}

EdgeBlock edgeExtent(QPointF a, QPointF b) {
    return widened(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()),
                   std::isnan(a.x()) || std::isnan(a.y()) || std::isnan(b.x()) || std::isnan(b.y()));
}

// The blocks of an outline's edges: block k holds edges k * kEdges onwards, edge j from point j to the next
// (the last to the first).
std::vector<EdgeBlock> edgeBlocksOf(const SlopeCanvas::PointList &outline) {
    std::vector<EdgeBlock> blocks;
    const std::size_t n = outline.size();
    for (std::size_t first = 0; first < n; first += EdgeBlock::kEdges) {
        const std::size_t last = std::min(first + EdgeBlock::kEdges, n); // the end point of the block's last edge
        double left = outline[first].first, right = left, top = outline[first].second, bottom = top;
        bool nan = false;
        for (std::size_t i = first; i <= last; ++i) {
            const auto &p = outline[i % n];
            nan = nan || std::isnan(p.first) || std::isnan(p.second);
            left = std::min(left, p.first);
            right = std::max(right, p.first);
            top = std::min(top, p.second);
            bottom = std::max(bottom, p.second);
        }
        blocks.push_back(widened(left, top, right, bottom, nan));
    }
    return blocks;
}

// The blocks of edgeBlocksOf, each near every edge: the plain reference, which tries every pair of edges.
std::vector<EdgeBlock> edgeBlocksEverywhere(const SlopeCanvas::PointList &outline) {
    std::vector<EdgeBlock> blocks = edgeBlocksOf(outline);
    for (EdgeBlock &block : blocks)
        block.everywhere = true;
    return blocks;
}

// Strokes the line through poly (closed: the outline back to its first corner) with the painter's pen where it can
// reach within: the runs of edges whose extent comes within reach of within, each with a few more edges at its
// ends, so that the joins and the overlaps of the strokes there are the whole line's and the ends' caps lie out of
// reach. A line that reaches within everywhere is stroked whole.
void strokeLineWithin(QPainter &painter, const QPolygonF &poly, bool closed, const QRectF &within) {
    const int n = poly.size();
    const int edges = closed ? n : n - 1;
    if (edges < 1)
        return;
    const double reach = painter.pen().widthF() + 4.0;
    const QRectF near = within.adjusted(-reach, -reach, reach, reach);
    constexpr int kMore = 3;
    std::vector<char> drawn(static_cast<std::size_t>(edges), 0);
    int count = 0;
    for (int i = 0; i < edges; ++i) {
        const QPointF a = poly[i], b = poly[(i + 1) % n];
        const bool finite = std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y());
        if (finite && (std::max(a.x(), b.x()) < near.left() || std::min(a.x(), b.x()) > near.right() ||
                       std::max(a.y(), b.y()) < near.top() || std::min(a.y(), b.y()) > near.bottom()))
            continue;
        for (int k = -kMore; k <= kMore; ++k) {
            const int j = closed ? ((i + k) % edges + edges) % edges : i + k;
            if (j < 0 || j >= edges)
                continue;
            char &d = drawn[static_cast<std::size_t>(j)];
            count += d == 0;
            d = 1;
        }
    }
    if (count == 0)
        return;
    if (count == edges) {
        if (closed)
            painter.drawPolygon(poly, Qt::OddEvenFill);
        else
            painter.drawPolyline(poly);
        return;
    }
    // A closed line's runs start after an edge left out, so that none is cut at the first corner.
    int start = 0;
    if (closed)
        while (drawn[static_cast<std::size_t>(start)])
            ++start;
    // The runs are stroked as one path: where two of them come within a pixel of each other (the two sides of a thin
    // outline) their strokes' antialiased rims are one coverage, as in the whole line's stroke, not blended twice.
    QPainterPath runs;
    bool open = false;
    for (int k = 0; k < edges; ++k) {
        const int i = closed ? (start + 1 + k) % edges : k;
        if (!drawn[static_cast<std::size_t>(i)]) {
            open = false;
            continue;
        }
        if (!open)
            runs.moveTo(poly[i]);
        open = true;
        runs.lineTo(poly[(i + 1) % n]);
    }
    painter.drawPath(runs);
}

// The outline cut to a margin around area (Sutherland and Hodgman's clipping by each side of a rectangle): inside the
// margin its edges are the outline's own, so its fill paints area's pixels as the whole outline's does, without
// the rasterizer walking the edges beyond. An outline with a corner not finite, or within the margin, is whole.
QPolygonF outlineNear(const QPolygonF &poly, const QRectF &area) {
    constexpr double kMargin = 8.0;
    const QRectF near = area.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    bool inside = true;
    for (const QPointF &p : poly) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return poly;
        inside = inside && near.contains(p);
    }
    if (inside)
        return poly;
    QPolygonF out = poly;
    auto clip = [&out](auto within, auto crossing) {
        if (out.isEmpty())
            return;
        QPolygonF in;
        in.swap(out);
        QPointF prev = in.back();
        bool prevIn = within(prev);
        for (const QPointF &p : in) {
            const bool pIn = within(p);
            if (pIn != prevIn)
                out << crossing(prev, p);
            if (pIn)
                out << p;
            prev = p;
            prevIn = pIn;
        }
    };
    const double l = near.left(), r = near.right(), t = near.top(), b = near.bottom();
    auto atX = [](QPointF a, QPointF c, double x) {
        return QPointF(x, a.y() + (c.y() - a.y()) * (x - a.x()) / (c.x() - a.x()));
    };
    auto atY = [](QPointF a, QPointF c, double y) {
        return QPointF(a.x() + (c.x() - a.x()) * (y - a.y()) / (c.y() - a.y()), y);
    };
    clip([l](QPointF p) { return p.x() >= l; }, [&](QPointF a, QPointF c) { return atX(a, c, l); });
    clip([r](QPointF p) { return p.x() <= r; }, [&](QPointF a, QPointF c) { return atX(a, c, r); });
    clip([t](QPointF p) { return p.y() >= t; }, [&](QPointF a, QPointF c) { return atY(a, c, t); });
    clip([b](QPointF p) { return p.y() <= b; }, [&](QPointF a, QPointF c) { return atY(a, c, b); });
    return out;
}

// Strokes the line through poly (closed: the outline back to its first corner) over area, column by column: each
// column clipped to itself and stroked along the runs of edges that reach it (strokeLineWithin). The rasterizer
// files a stroke's cells row by row in lists it searches from their start, so a stroke across the whole widget
// costs as the square of its width; columns of a fixed width cost as the width. Each pixel lies in one column and
// is painted as the whole line's stroke paints it. Where the painter's pixels are not the widget's shifted by whole
// pixels (a column's edge would split pixels), the line is stroked over area in one piece.
void strokeLineInColumns(QPainter &painter, const QPolygonF &poly, bool closed, const QRectF &area) {
    constexpr int kColumnWidth = 128;
    const QTransform shift = painter.deviceTransform();
    const QRect columns = area.toAlignedRect();
    if (shift.type() > QTransform::TxTranslate || shift.dx() != std::floor(shift.dx()) ||
        shift.dy() != std::floor(shift.dy()) || columns.width() <= kColumnWidth) {
        strokeLineWithin(painter, poly, closed, area);
        return;
    }
    for (int left = columns.left(); left <= columns.right(); left += kColumnWidth) {
        const QRect column(left, columns.top(), std::min(kColumnWidth, columns.right() + 1 - left), columns.height());
        painter.save();
        painter.setClipRect(column, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        strokeLineWithin(painter, poly, closed, QRectF(column) & area);
        painter.restore();
    }
}

// Fills an outline with the painter's brush and strokes it with its pen where it can reach area, in columns.
// drawPolygon fills, then strokes the same corners: the same two steps apart.
void paintOutlineInColumns(QPainter &painter, const QPolygonF &poly, const QRectF &area) {
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(outlineNear(poly, area), Qt::OddEvenFill);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    strokeLineInColumns(painter, poly, true, area);
    painter.setBrush(brush);
}

// The reference of strokeLineInColumns: the whole line in one stroke.
void strokeLineWhole(QPainter &painter, const QPolygonF &poly, bool closed, const QRectF &) {
    if (closed)
        painter.drawPolygon(poly, Qt::OddEvenFill);
    else
        painter.drawPolyline(poly);
}

// The reference of paintOutlineInColumns: the outline filled and stroked whole.
void paintOutlineWhole(QPainter &painter, const QPolygonF &poly, const QRectF &) {
    painter.drawPolygon(poly, Qt::OddEvenFill);
}

} // namespace

void SlopeCanvas::paintRegions(QPainter &painter, const QRectF *within) {
    paintRegionsWith(painter, within ? *within : QRectF(rect()), &edgeBlocksOf, &paintOutlineInColumns);
}

void SlopeCanvas::paintRegionsPlain(QPainter &painter) {
    paintRegionsWith(painter, QRectF(rect()), &edgeBlocksEverywhere, &paintOutlineWhole);
}

void SlopeCanvas::paintRegionsWith(QPainter &painter, const QRectF &area, EdgeBlocksOf blocksOf,
                                   OutlineOver outlineOver) {
    if (!view_.regionsMode || ground().size() < 2)
        return;
    const tarvelo::SoilPalette &palette = soilPalette_;
    const QColor lineColour = QColor::fromRgb(palette.lineColor);
    auto materialOf = [this](std::size_t r) {
        return r < scene_.layerMaterialIds.size() ? scene_.layerMaterialIds[r] : -1;
    };
    auto hasId = [this](std::size_t r) { return r < scene_.layerMaterialIds.size(); };
    auto fillOf = [&](std::size_t r) {
        const int id = materialOf(r);
        QColor fill;
        if (hasId(r) && id >= 0 && scene_.materialColours.count(id))
            fill = scene_.materialColours.at(id);
        else {
            const int f = !hasId(r) || id < 0 ? static_cast<int>(r) : id >= 1 ? id - 1 : 0;
            fill = palette.fill(f);
        }
        if (backgroundDrawn)
            fill.setAlpha(std::min(fill.alpha(), 90));
        return fill;
    };
    auto brushOf = [&](const QColor &fill) { return viewGroupOn(SoilColours) ? QBrush(fill) : QBrush(Qt::NoBrush); };
    const ScreenMapping toScreen = screenMapping();
    auto screenPolygon = [&toScreen](const PointList &points) {
        QPolygonF poly;
        poly.reserve(static_cast<int>(points.size()));
        for (const auto &p : points)
            poly << toScreen(p);
        return poly;
    };

    if (view_.sameMaterialEdgesShown) {
        for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r) {
            if (scene_.regionOutlines[r].size() < 3)
                continue;
            if (hasId(r) && materialOf(r) == -2) {
                painter.setPen(QPen(QColor(140, 140, 140), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
                painter.setBrush(brushOf(QColor(190, 190, 190, 90)));
            } else {
                painter.setPen(plainPen(lineColour, 1.2));
                painter.setBrush(brushOf(fillOf(r)));
            }
            const QPolygonF poly = screenPolygon(scene_.regionOutlines[r]);
            // A dashed outline's dashes run on from its first corner: it is stroked whole.
            if (painter.pen().style() != Qt::SolidLine)
                painter.drawPolygon(poly, Qt::OddEvenFill);
            else
                outlineOver(painter, poly, area);
        }
        return;
    }

    // Same-material edges hidden: regions of one material are filled as one shape and the edges
    // they share are left out, so a soil body split into pieces reads as one.
    painter.setPen(Qt::NoPen);
    std::map<int, QPainterPath> joined;
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r) {
        const PointList &outline = scene_.regionOutlines[r];
        if (outline.size() < 3 || regionHidden(static_cast<int>(r)))
            continue;
        double area = 0.0;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const auto &p = outline[i];
            const auto &q = outline[(i + 1) % outline.size()];
            area += p.first * q.second - q.first * p.second;
        }
        PointList ordered = outline;
        if (area < 0.0)
            std::reverse(ordered.begin(), ordered.end());
        QPainterPath path;
        path.addPolygon(screenPolygon(ordered));
        path.closeSubpath();
        const int id = materialOf(r);
        if (!hasId(r) || id < 0) {
            QColor fill = palette.fill(static_cast<int>(r));
            if (backgroundDrawn)
                fill.setAlpha(std::min(fill.alpha(), 90));
            painter.setBrush(brushOf(fill));
            painter.drawPath(path);
        } else {
            joined[id].addPath(path);
        }
    }
    for (auto &[id, path] : joined) {
        path.setFillRule(Qt::WindingFill);
        QColor fill =
            scene_.materialColours.count(id) ? scene_.materialColours.at(id) : palette.fill(id >= 1 ? id - 1 : 0);
        if (backgroundDrawn)
            fill.setAlpha(std::min(fill.alpha(), 90));
        painter.setBrush(brushOf(fill));
        painter.drawPath(path);
    }

    painter.setPen(plainPen(lineColour, 1.2));
    painter.setBrush(Qt::NoBrush);
    // A neighbour's edge covers part of an edge only when it lies within a micrometre of it, so only the
    // neighbour's blocks of edges whose extent comes that near are searched: two surveyed outlines of one
    // soil that share a boundary would otherwise try every pair of their edges. The plain reference's blocks are
    // near every edge.
    std::vector<std::vector<EdgeBlock>> edgeBlocks(scene_.regionOutlines.size());
    for (std::size_t o = 0; o < scene_.regionOutlines.size(); ++o)
        edgeBlocks[o] = blocksOf(scene_.regionOutlines[o]);
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r) {
        const PointList &outline = scene_.regionOutlines[r];
        if (regionHidden(static_cast<int>(r)))
            continue;
        const std::size_t n = outline.size();
        const int id = materialOf(r);
        for (std::size_t i = 0; i < n; ++i) {
            const QPointF a(outline[i].first, outline[i].second);
            const QPointF b(outline[(i + 1) % n].first, outline[(i + 1) % n].second);
            const QPointF ab = b - a;
            const double len2 = QPointF::dotProduct(ab, ab);
            if (len2 < 1e-24)
                continue;
            auto drawPart = [&](double t0, double t1) {
                painter.drawLine(toScreen(a.x() + t0 * ab.x(), a.y() + t0 * ab.y()),
                                 toScreen(a.x() + t1 * ab.x(), a.y() + t1 * ab.y()));
            };
            if (!hasId(r) || id < 0) {
                drawPart(0.0, 1.0);
                continue;
            }
            const double eps = 1e-6 / std::sqrt(len2);
            std::vector<std::pair<double, double>> covered;
            for (std::size_t o = 0; o < scene_.regionOutlines.size(); ++o) {
                if (o == r || materialOf(o) != id || !hasId(o))
                    continue;
                const PointList &other = scene_.regionOutlines[o];
                auto coverFrom = [&](std::size_t j) {
                    const QPointF c(other[j].first, other[j].second);
                    const QPointF d(other[(j + 1) % other.size()].first, other[(j + 1) % other.size()].second);
                    if (const auto part = coveredPart(a, b, c, d); part && part->second - part->first > eps)
                        covered.push_back(*part);
                };
                const EdgeBlock edge = edgeExtent(a, b);
                for (std::size_t k = 0; k < edgeBlocks[o].size(); ++k)
                    if (edgeBlocks[o][k].near(edge))
                        for (std::size_t j = k * EdgeBlock::kEdges;
                             j < std::min((k + 1) * EdgeBlock::kEdges, other.size()); ++j)
                            coverFrom(j);
            }
            std::sort(covered.begin(), covered.end());
            double c = 0.0;
            for (const auto &[s, t] : covered) {
                if (s - c > eps)
                    drawPart(c, s);
                c = std::max(c, t);
            }
            if (1.0 - c > eps)
                drawPart(c, 1.0);
        }
    }
}

void SlopeCanvas::paintGroundAndLayerLines(QPainter &painter, const QRectF &area, StrokeLineOver strokeOver) {
    painter.setBrush(Qt::NoBrush);
    if (!ground().empty()) {
        painter.setPen(view_.regionsMode ? plainPen(QColor(90, 60, 30, 120), 1.0) : plainPen(QColor(90, 60, 30), 2.0));
        const ScreenMapping toScreen = screenMapping();
        QPolygonF line;
        line.reserve(static_cast<int>(ground().size()));
        for (const WorldPoint &p : ground())
            line << toScreen(p);
        strokeOver(painter, line, false, area);
    }
    if (view_.regionsMode)
        return;
    painter.setPen(QPen(QColor(120, 90, 60, 180), 1.2, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    const tarvelo::PolylineHeight groundAt(ground(), tarvelo::heightOnGroundPlain);
    for (const PointList &line : scene_.regionOutlines) {
        if (line.size() < 2 || ground().size() < 2 || !(line.front().first < line.back().first))
            continue;
        const tarvelo::PolylineHeight lineAt(line, tarvelo::heightOnLinePlain);
        const double x0 = line.front().first, xN = line.back().first;
        QPolygonF run;
        auto flush = [&] {
            if (run.size() >= 2)
                painter.drawPolyline(run);
            run.clear();
        };
        for (int i = 0; i <= 100; ++i) {
            const double x = x0 + i * (xN - x0) / 100.0;
            const double y = lineAt(x);
            if (y <= groundAt(x) + 1e-6)
                run << worldToScreen(x, y);
            else
                flush();
        }
        flush();
    }
}

void SlopeCanvas::paintBoundaryPoints(QPainter &painter) {
    if (!viewGroupOn(Points) || !editing_.pointDraggingEnabled)
        return;
    if (!view_.regionsMode)
        paintHandleRow(painter, ObjectKind::Ground, ground(), 3.5, QColor(40, 110, 40), QColor(20, 70, 20));
    HandleStamps stamps(painter, 3.5, QColor(120, 90, 60), QColor(80, 55, 30));
    const ScreenMapping toScreen = screenMapping();
    const tarvelo::PolylineHeight groundAt(ground(), tarvelo::heightOnGroundPlain);
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r) {
        HandleThinning thinning(*this, scene_.regionOutlines[r].size());
        for (std::size_t i = 0; i < scene_.regionOutlines[r].size(); ++i) {
            const WorldPoint &p = scene_.regionOutlines[r][i];
            const ObjectKey key{static_cast<int>(r), static_cast<int>(i)};
            const QPointF at = toScreen(p);
            const bool lit = handleLit(key);
            if (!lit && !thinning.inReach(at))
                continue;
            if (!view_.regionsMode && p.second > groundAt(p.first) + 1e-6)
                continue;
            if (!lit && !thinning.drawn(at))
                continue;
            if (!lit && thinning.thinned() && stamps.usable())
                stamps.stamp(painter, at);
            else
                paintHandle(painter, key, at, 3.5, QColor(120, 90, 60), QColor(80, 55, 30));
        }
    }
}

// Every handle of the ground, region and loose points drawn: the plain reference of the thinned and stamped ones.
void SlopeCanvas::paintBoundaryPointsPlain(QPainter &painter) {
    if (!viewGroupOn(Points) || !editing_.pointDraggingEnabled)
        return;
    if (!view_.regionsMode)
        paintHandleRowPlain(painter, ObjectKind::Ground, ground(), 3.5, QColor(40, 110, 40), QColor(20, 70, 20));
    const ScreenMapping toScreen = screenMapping();
    for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r)
        for (std::size_t i = 0; i < scene_.regionOutlines[r].size(); ++i) {
            const WorldPoint &p = scene_.regionOutlines[r][i];
            if (!view_.regionsMode && p.second > groundElevationAt(p.first) + 1e-6)
                continue;
            paintHandle(painter, {static_cast<int>(r), static_cast<int>(i)}, toScreen(p), 3.5, QColor(120, 90, 60),
                        QColor(80, 55, 30));
        }
}

void SlopeCanvas::paintHandleRowPlain(QPainter &painter, ObjectKind kind, const PointList &points, double radius,
                                      const QColor &fill, const QColor &edge) {
    const ScreenMapping toScreen = screenMapping();
    for (std::size_t i = 0; i < points.size(); ++i)
        paintHandle(painter, keyOf(kind, static_cast<int>(i)), toScreen(points[i]), radius, fill, edge);
}

// ---- Water table: ponded water over the ground, the line, its points ----

void SlopeCanvas::paintWaterTable(QPainter &painter) {
    if (paintWaterTableLine(painter) && viewGroupOn(WaterTablePoints))
        paintHandleRow(painter, ObjectKind::WaterTablePoint, *scene_.waterTable, 4.0,
                       QColor::fromRgb(soilPalette_.waterColor), QColor(15, 60, 130));
}

// The water table with every one of its handles drawn: the plain reference of paintWaterTable.
void SlopeCanvas::paintWaterTablePlain(QPainter &painter) {
    if (paintWaterTableLine(painter) && viewGroupOn(WaterTablePoints))
        paintHandleRowPlain(painter, ObjectKind::WaterTablePoint, *scene_.waterTable, 4.0,
                            QColor::fromRgb(soilPalette_.waterColor), QColor(15, 60, 130));
}

// The ponded water and the line; false when the table is not drawn (nor its points).
bool SlopeCanvas::paintWaterTableLine(QPainter &painter) {
    if (!(viewGroupOn(WaterTableLine) || viewGroupOn(WaterTablePoints)) || !scene_.waterTable ||
        scene_.waterTable->size() < 2 || ground().empty())
        return false;
    const PointList &water = *scene_.waterTable;
    double wMin = water.front().first, wMax = water.front().first;
    for (const auto &p : water) {
        wMin = std::min(wMin, p.first);
        wMax = std::max(wMax, p.first);
    }
    const double lo = std::max(wMin, ground().front().first);
    const double hi = std::min(wMax, ground().back().first);
    if (!(lo < hi))
        return false;
    const QColor waterColour = QColor::fromRgb(soilPalette_.waterColor);
    // Asked at every vertex of both lines and at every step of the crossings' bisection.
    const tarvelo::PolylineHeight waterAt(water, tarvelo::heightOnLinePlain);
    const tarvelo::PolylineHeight groundAt(ground(), tarvelo::heightOnGroundPlain);
    auto ponded = [&](double x) { return waterAt(x) - groundAt(x) > 1e-6; };

    // Ponded water: stretches where the water stands above the ground, closed at the crossings.
    std::vector<double> xs;
    for (int i = 0; i <= 100; ++i)
        xs.push_back(lo + i * (hi - lo) / 100.0);
    for (const auto &p : ground())
        if (p.first > lo && p.first < hi)
            xs.push_back(p.first);
    for (const auto &p : water)
        if (p.first > lo && p.first < hi)
            xs.push_back(p.first);
    std::sort(xs.begin(), xs.end());
    std::vector<double> samples;
    for (double x : xs)
        if (samples.empty() || x - samples.back() >= (hi - lo) * 1e-9)
            samples.push_back(x);
    std::vector<QPolygonF> pools;
    std::vector<QPointF> top, bottom;
    auto closePool = [&] {
        if (top.size() >= 2) {
            QPolygonF poly;
            for (const QPointF &p : top)
                poly << worldToScreen(p.x(), p.y());
            for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
                poly << worldToScreen(it->x(), it->y());
            pools.push_back(poly);
        }
        top.clear();
        bottom.clear();
    };
    bool wasPonded = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = samples[i];
        const bool isPonded = ponded(x);
        if (i > 0 && isPonded != wasPonded) {
            double a = samples[i - 1], b = x; // a keeps the previous state
            for (int k = 0; k < 40; ++k) {
                const double m = 0.5 * (a + b);
                if (ponded(m) == wasPonded)
                    a = m;
                else
                    b = m;
            }
            const double xc = wasPonded ? a : b; // the ponded end
            const QPointF crossing(xc, waterAt(xc));
            top.push_back(crossing);
            bottom.push_back(crossing);
            if (wasPonded)
                closePool();
        }
        if (isPonded) {
            top.emplace_back(x, waterAt(x));
            bottom.emplace_back(x, groundAt(x));
        }
        wasPonded = isPonded;
    }
    closePool();
    if (viewGroupOn(WaterTableLine)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(50, 130, 220, 110));
        for (const QPolygonF &pool : pools)
            painter.drawPolygon(pool);
    }

    PointList sorted = water;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    PointList line;
    if (sorted.front().first < lo)
        line.emplace_back(lo, interpPolyline(sorted, lo));
    for (const auto &p : sorted)
        if (p.first >= lo && p.first <= hi)
            line.push_back(p);
    if (sorted.back().first > hi)
        line.emplace_back(hi, interpPolyline(sorted, hi));
    if (viewGroupOn(WaterTableLine)) {
        painter.setPen(QPen(waterColour, 1.5, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(screenPolyline(line));
    }
    return true;
}

void SlopeCanvas::paintLiveLoads(QPainter &painter) {
    if (!viewGroupOn(Loads) || scene_.liveLoads.empty() || ground().empty())
        return;
    const QColor colour(160, 40, 140);
    const QPen pen = plainPen(colour, 1.2);
    for (std::size_t i = 0; i < scene_.liveLoads.size(); ++i) {
        const auto &[x1, x2, q] = scene_.liveLoads[i];
        if (x1 == x2)
            continue;
        const double a = std::min(x1, x2), b = std::max(x1, x2);
        QPolygonF ground, raised;
        for (const QPointF &w : liveLoadBandGround(static_cast<int>(i))) {
            const QPointF s = worldToScreen(w.x(), w.y());
            ground << s;
            raised << s - QPointF(0.0, 18.0);
        }
        QPolygonF band = raised;
        for (auto it = ground.rbegin(); it != ground.rend(); ++it)
            band << *it;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(160, 40, 140, 60));
        painter.drawPolygon(band);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(raised);
        for (int k = 0; k <= 6; ++k) {
            const double x = a + k * (b - a) / 6.0;
            const QPointF s = worldToScreen(x, groundElevationAt(x));
            painter.drawLine(s - QPointF(0.0, 18.0), s);
            painter.drawLine(s, s + QPointF(-2.5, -5.0));
            painter.drawLine(s, s + QPointF(2.5, -5.0));
        }
        const double xm = 0.5 * (a + b);
        queueLoadLabel(worldToScreen(xm, groundElevationAt(xm)) - QPointF(0.0, 22.0), tr("%1 kPa").arg(q, 0, 'f', 1),
                       colour);
    }
    for (std::size_t i = 0; i < scene_.liveLoads.size(); ++i)
        for (int end = 0; end < 2; ++end) {
            const ObjectKey key = keyOf(ObjectKind::LiveLoadEnd, packItemEnd(static_cast<int>(i), end));
            const bool shown = (pressedKey && *pressedKey == key) || (editing_.pointDragActive && dragKey == key) ||
                               (editing_.hoverKey && *editing_.hoverKey == key) || selectedKeys.count(key) != 0;
            if (!shown)
                continue;
            const double x = end == 0 ? std::get<0>(scene_.liveLoads[i]) : std::get<1>(scene_.liveLoads[i]);
            const QPointF s = worldToScreen(x, groundElevationAt(x)) - QPointF(0.0, 18.0);
            painter.setPen(pen);
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(s - QPointF(4.0, 4.0), QSizeF(8.0, 8.0)));
        }
}

// ---- Crack, reinforcement, loose points, annotations ----

void SlopeCanvas::paintTensionCrack(QPainter &painter) {
    if (!viewGroupOn(TensionCrack))
        return;
    if (scene_.tensionCrackLine.size() >= 2) {
        painter.setPen(QPen(QColor(120, 90, 40), 1.4, Qt::DashDotLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(screenPolyline(scene_.tensionCrackLine));
        painter.setPen(plainPen(QColor(90, 65, 25), 1.0));
        painter.setBrush(QColor(120, 90, 40));
        for (const auto &p : scene_.tensionCrackLine)
            painter.drawEllipse(screenPoint(p), 3.0, 3.0);
        deferPlainLabel(painter, "crack line", tr("Tension crack line"),
                        screenPoint(scene_.tensionCrackLine.front()) + QPointF(4.0, -4.0), QColor(100, 75, 30));
    }
    if (analysis_.tensionCrack) {
        const CrackFace &c = *analysis_.tensionCrack;
        painter.setPen(c.waterFilled ? plainPen(QColor(30, 100, 200), 2.0)
                                     : QPen(QColor(110, 110, 110), 2.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(worldToScreen(c.x, c.yTop), worldToScreen(c.x, c.yBottom));
        deferPlainLabel(painter, "crack", c.waterFilled ? tr("Tension Crack (water-filled)") : tr("Tension Crack"),
                        worldToScreen(c.x, c.yTop) + QPointF(4.0, 10.0),
                        c.waterFilled ? QColor(20, 70, 150) : QColor(80, 80, 80));
    }
}

void SlopeCanvas::paintReinforcement(QPainter &painter) {
    if (!viewGroupOn(Reinforcement))
        return;
    for (const ReinforcementItem &item : scene_.reinforcements) {
        const QPointF p1 = worldToScreen(item.x1, item.y1);
        const QPointF p2 = worldToScreen(item.x2, item.y2);
        QColor colour = item.kind == 1   ? QColor(60, 70, 90)
                        : item.kind == 2 ? QColor(20, 130, 90)
                                         : QColor(40, 110, 170);
        if (item.selected)
            colour = QColor(210, 30, 30);
        QPen pen(colour, item.selected ? 3.4 : 2.6, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
        if (item.kind == 2)
            pen.setDashPattern({6.0, 3.0});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(p1, p2);

        painter.setPen(plainPen(colour, 1.0));
        painter.setBrush(colour);
        const QPointF d = p2 - p1;
        const double length = std::hypot(d.x(), d.y());
        if (item.kind == 2 || item.kind == 1) {
            if (length <= 1e-6)
                continue;
            const QPointF normal(-d.y() / length, d.x() / length);
            if (item.kind == 2) {
                const int n = std::max(2, static_cast<int>(length / 18.0));
                for (int q = 0; q <= n; ++q) {
                    const QPointF at = p1 + d * (static_cast<double>(q) / n);
                    painter.drawLine(at - 3.0 * normal, at + 3.0 * normal);
                }
            } else {
                const QPointF top = p2.y() < p1.y() ? p2 : p1; // the higher end on the widget
                painter.drawLine(top - 5.0 * normal, top + 5.0 * normal);
            }
        } else {
            painter.drawRect(QRectF(p2 - QPointF(3.5, 3.5), QSizeF(7.0, 7.0)));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(p1, 3.0, 3.0);
        }
    }
}

void SlopeCanvas::paintLoosePoints(QPainter &painter) {
    if (!viewGroupOn(Points))
        return;
    paintHandleRow(painter, ObjectKind::LoosePoint, scene_.standalonePoints, 4.0, QColor(50, 100, 190),
                   QColor(25, 55, 110));
}

// A pressed or hovered handle is drawn whatever the thinning leaves out.
bool SlopeCanvas::handleLit(ObjectKey key) const {
    return (editing_.pointDragActive && dragKey == key) || (editing_.hoverKey && *editing_.hoverKey == key);
}

// The handles of one list of points, thinned where they crowd, the crowded ones stamped.
void SlopeCanvas::paintHandleRow(QPainter &painter, ObjectKind kind, const PointList &points, double radius,
                                 const QColor &fill, const QColor &edge) {
    HandleThinning thinning(*this, points.size());
    HandleStamps stamps(painter, radius, fill, edge);
    const ScreenMapping toScreen = screenMapping();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ObjectKey key = keyOf(kind, static_cast<int>(i));
        const QPointF at = toScreen(points[i]);
        const bool lit = handleLit(key);
        if (!thinning.drawn(at) && !lit)
            continue;
        if (!lit && thinning.thinned() && stamps.usable())
            stamps.stamp(painter, at);
        else
            paintHandle(painter, key, at, radius, fill, edge);
    }
}

void SlopeCanvas::paintAnnotations(QPainter &painter) {
    if (!viewGroupOn(TextAndArrows) || (scene_.textAnnotations.empty() && scene_.arrowAnnotations.empty()))
        return;
    painter.save();
    QFont font = painter.font();
    font.setPointSizeF(9.0);
    painter.setFont(font);
    const QColor ink(20, 20, 20);
    const bool handles = editing_.pointDraggingEnabled && !editing_.drawingEnabled;
    auto annotationHandle = [&](ObjectKey key, QPointF at, const QColor &selectedFill) {
        if (!handles)
            return;
        const bool pressed = editing_.pointDragActive && dragKey == key;
        const bool hovered = editing_.hoverKey && *editing_.hoverKey == key;
        if (pressed || hovered)
            paintHandle(painter, key, at, 3.5, selectedFill, Qt::black);
        else if (selectedKeys.count(key))
            paintHandle(painter, key, at, 3.5, selectedFill, Qt::black);
    };
    for (std::size_t i = 0; i < scene_.arrowAnnotations.size(); ++i) {
        const ArrowSegment &a = scene_.arrowAnnotations[i];
        const QPointF s = worldToScreen(a[0], a[1]);
        const QPointF e = worldToScreen(a[2], a[3]);
        painter.setPen(plainPen(ink, 1.6));
        painter.drawLine(s, e);
        const double angle = std::atan2(e.y() - s.y(), e.x() - s.x());
        QPolygonF head;
        head << e << e - 9.0 * QPointF(std::cos(angle - M_PI / 8.0), std::sin(angle - M_PI / 8.0))
             << e - 9.0 * QPointF(std::cos(angle + M_PI / 8.0), std::sin(angle + M_PI / 8.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawPolygon(head);
        annotationHandle(keyOf(ObjectKind::ArrowStart, static_cast<int>(i)), s, ink);
        annotationHandle(keyOf(ObjectKind::ArrowEnd, static_cast<int>(i)), e, ink);
    }
    for (std::size_t i = 0; i < scene_.textAnnotations.size(); ++i) {
        const auto &[x, y, text] = scene_.textAnnotations[i];
        const QPointF anchor = worldToScreen(x, y);
        annotationHandle(keyOf(ObjectKind::Text, static_cast<int>(i)), anchor, QColor(40, 40, 40));
        const QPointF a = anchor + QPointF(6.0, -6.0);
        const QRect r = QFontMetrics(painter.font()).boundingRect(text);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRect(QRectF(a.x() - 2.0, a.y() - r.height(), r.width() + 4.0, r.height() + 4.0));
        painter.setPen(ink);
        labelText(painter, "annotation", a, text);
    }
    painter.restore();
}
