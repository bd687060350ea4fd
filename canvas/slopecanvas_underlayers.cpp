// The layers under the handles (soil bands, grid dots, the drawing, the regions, the ground line and the layer
// lines) kept as pixels between paints. Stroking a surveyed outline of tens of thousands of corners is most of a
// paint; a paint after a hover copies the kept pixels, and a paint after a corner moved draws again only around the
// corners that moved.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

// A corner the same to the bit: a NaN kept stays the same, and a -0 that was 0 is drawn again.
bool sameCorner(const std::pair<double, double> &a, const std::pair<double, double> &b) {
    return std::memcmp(&a.first, &b.first, sizeof(double)) == 0 &&
           std::memcmp(&a.second, &b.second, sizeof(double)) == 0;
}

// At most this many moved corners are drawn again in place; more are drawn afresh whole.
constexpr std::size_t kMovedCornersDrawnInPlace = 64;
// Pixels are kept only for outlines of at least this many corners in all: below, stroking them costs less than
// filling and copying the kept pixels.
constexpr std::size_t kCornersWorthKeeping = 2048;

} // namespace

// The pixels of the layers under the handles, with what they were drawn from.
struct SlopeCanvas::KeptUnderLayers {
    // What the layers are drawn from, whole, compared at once: the pixels drawn into, the scene, the mapping to the
    // screen and the display choices. The scene leaves out the corners of the outlines and the ground line, which
    // are compared corner by corner to draw again only around the ones that moved, and the lists of points drawn
    // over the layers (the points, loose points, water table and crack line): a value left in costs a paint drawn
    // afresh when it changes, never a stale pixel. A NaN never matches: such a view is drawn afresh at every paint.
    struct Key {
        QImage::Format format = QImage::Format_Invalid;
        QSize size;
        QRgb background = 0;
        Scene scene;
        ScreenMapping mapping{};
        ViewState window;
        ViewChoices view;
        DraftingAids aids;
        BackgroundDrawing drawing;
        tarvelo::SoilPalette palette{};

        bool operator==(const Key &o) const {
            return std::tie(format, size, background, scene, mapping, window, view, aids, drawing, palette) ==
                   std::tie(o.format, o.size, o.background, o.scene, o.mapping, o.window, o.view, o.aids, o.drawing,
                            o.palette);
        }
    };

    Key key;
    QImage pixels;
    std::vector<PointList> outlines; // the corners the pixels show
    PointList ground;                // and the ground line's points
    bool backgroundDrawn = false;
    // The painter's pen and brush after the layers, which the layers after them start from.
    QPen pen;
    QBrush brush;
};

bool SlopeCanvas::paintUnderLayersFromKept(QPainter &painter) {
    std::size_t corners = 0;
    for (const PointList &outline : scene_.regionOutlines)
        corners += outline.size();
    if (corners < kCornersWorthKeeping) {
        keptUnder_.reset();
        return false;
    }
    // Kept pixels are copied straight into pixels of their own kind, at a whole pixel's shift and one pixel a
    // pixel, over the widget's own plain background.
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage &target = *static_cast<const QImage *>(device);
    const QImage::Format format = target.format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;
    const QTransform shift = painter.deviceTransform();
    if (target.devicePixelRatio() != 1.0 || shift.type() > QTransform::TxTranslate ||
        shift.dx() != std::floor(shift.dx()) || shift.dy() != std::floor(shift.dy()))
        return false;
    const QBrush background = palette().brush(backgroundRole());
    if (!autoFillBackground() || background.style() != Qt::SolidPattern || background.color().alpha() != 255 ||
        width() <= 0 || height() <= 0)
        return false;

    KeptUnderLayers::Key key{format,
                             QSize(width(), height()),
                             background.color().rgba(),
                             scene_,
                             screenMapping(),
                             ViewState{worldXMin, worldXMax, worldYMin, worldYMax, false},
                             view_,
                             aids_,
                             background_,
                             soilPalette_};
    key.scene.regionOutlines.clear();
    key.scene.groundProfile.reset();
    key.scene.points.clear();
    key.scene.pointIds.clear();
    key.scene.standalonePoints.clear();
    key.scene.waterTable.reset();
    key.scene.tensionCrackLine.clear();
    const ScreenMapping mapping = key.mapping;
    const bool drawingShown = backgroundShown();

    if (!keptUnder_)
        keptUnder_ = std::make_shared<KeptUnderLayers>();
    KeptUnderLayers &kept = *keptUnder_;
    const QRect whole(0, 0, width(), height());
    auto sameCount = [](const PointList &a, const PointList &b) { return a.size() == b.size(); };
    bool afresh = kept.pixels.isNull() || !(kept.key == key) || ground().size() != kept.ground.size() ||
                  !std::equal(scene_.regionOutlines.begin(), scene_.regionOutlines.end(), kept.outlines.begin(),
                              kept.outlines.end(), sameCount);

    // The corners and ground points that moved since the kept pixels were drawn, and the pixels they can change: the
    // edges at each, before and after, widened by the strokes' reach. Only the regions' outlines and the ground line
    // are drawn in place; a move under the soil bands of the ground profile mode, or over a drawing, is drawn afresh.
    QRect moved;
    bool anyMoved = false;
    if (!afresh) {
        const bool inPlace = view_.regionsMode && view_.sameMaterialEdgesShown && !drawingShown;
        std::size_t count = 0;
        double left = 0, top = 0, right = 0, bottom = 0;
        auto take = [&](const WorldPoint &p) {
            const QPointF at = mapping(p);
            // Far off the widget a stroke is cut by other means than near it: drawn afresh.
            if (!(std::abs(at.x()) <= 1e5) || !(std::abs(at.y()) <= 1e5))
                return false;
            if (!anyMoved) {
                left = right = at.x();
                top = bottom = at.y();
                anyMoved = true;
            }
            left = std::min(left, at.x());
            right = std::max(right, at.x());
            top = std::min(top, at.y());
            bottom = std::max(bottom, at.y());
            return true;
        };
        // False: what moved is drawn afresh.
        auto takeMoves = [&](const PointList &now, const PointList &was, bool closed) {
            const std::size_t n = now.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (sameCorner(now[i], was[i]))
                    continue;
                if (!inPlace || ++count > kMovedCornersDrawnInPlace)
                    return false;
                const std::size_t from = closed ? i + n - 1 : (i > 0 ? i - 1 : 0);
                const std::size_t to = closed ? i + n + 1 : std::min(i + 1, n - 1);
                for (std::size_t k = from; k <= to; ++k)
                    if (!take(now[k % n]) || !take(was[k % n]))
                        return false;
            }
            return true;
        };
        for (std::size_t r = 0; r < scene_.regionOutlines.size() && !afresh; ++r)
            afresh = !takeMoves(scene_.regionOutlines[r], kept.outlines[r], true);
        if (!afresh)
            afresh = !takeMoves(ground(), kept.ground, false);
        if (!afresh && anyMoved) {
            constexpr double kStrokeReach = 4.0; // half the widest outline pen, its square caps and antialiasing
            moved = QRectF(QPointF(left - kStrokeReach, top - kStrokeReach),
                           QPointF(right + kStrokeReach, bottom + kStrokeReach))
                        .toAlignedRect() &
                    whole;
        }
    }

    if (afresh) {
        if (kept.pixels.size() != whole.size() || kept.pixels.format() != format)
            kept.pixels = QImage(whole.size(), format);
        kept.pixels.fill(background.color());
        QPainter layers(&kept.pixels);
        layers.setRenderHint(QPainter::Antialiasing);
        paintUnderLayers(layers, nullptr);
        kept.pen = layers.pen();
        kept.brush = layers.brush();
        kept.key = std::move(key);
        kept.outlines = scene_.regionOutlines;
        kept.ground = ground();
        kept.backgroundDrawn = backgroundDrawn;
    } else if (anyMoved) {
        if (!moved.isEmpty()) {
            QPainter layers(&kept.pixels);
            layers.setRenderHint(QPainter::Antialiasing);
            layers.setClipRect(moved);
            layers.fillRect(moved, background.color());
            const QRectF within(moved);
            paintUnderLayers(layers, &within);
        }
        for (std::size_t r = 0; r < scene_.regionOutlines.size(); ++r)
            std::copy(scene_.regionOutlines[r].begin(), scene_.regionOutlines[r].end(), kept.outlines[r].begin());
        std::copy(ground().begin(), ground().end(), kept.ground.begin());
    }
    backgroundDrawn = kept.backgroundDrawn;

    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), kept.pixels);
    painter.restore();
    painter.setPen(kept.pen);
    painter.setBrush(kept.brush);
    return true;
}
