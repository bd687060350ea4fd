// Labels: immediate labels (drawn at once and recorded) and deferred labels (queued with their
// candidate positions and placed at the end of the paint, in priority order, so that none covers
// a recorded box or an earlier label). Deferred labels that find no place are either forced at
// their first candidate or listed as unplaced for the tool tip and the report.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringBuilder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

using namespace canvaspaint;

QPolygonF SlopeCanvas::screenPolyline(const PointList &points) const {
    QPolygonF poly;
    poly.reserve(static_cast<int>(points.size()));
    const ScreenMapping toScreen = screenMapping();
    for (const auto &p : points)
        poly << toScreen(p);
    return poly;
}

// ---- Immediate labels ----

void SlopeCanvas::labelText(QPainter &painter, const char *kind, const QPointF &baseline, const QString &text) {
    painter.drawText(baseline, text);
    const QFontMetricsF m(painter.font());
    const QRectF box(baseline.x(), baseline.y() - m.ascent(), m.horizontalAdvance(text), m.height());
    painted_.drawnLabels.push_back({QString::fromLatin1(kind), text, painter.transform().mapRect(box)});
}

void SlopeCanvas::labelText(QPainter &painter, const char *kind, const QRectF &rect, int flags, const QString &text) {
    QRectF bounding;
    painter.drawText(rect, flags, text, &bounding);
    painted_.drawnLabels.push_back({QString::fromLatin1(kind), text, painter.transform().mapRect(bounding)});
}

void SlopeCanvas::drawAxisNumber(QPainter &painter, const char *kind, const QRectF &rect, int flags,
                                 const QString &text) {
    painter.save();
    painter.setFont(axisNumberFont());
    // A white rim keeps the numbers readable over soil colours and lines.
    painter.setPen(QColor(255, 255, 255));
    for (const QPointF offset : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)})
        painter.drawText(rect.translated(offset), flags, text);
    painter.setPen(QColor(20, 20, 20));
    labelText(painter, kind, rect, flags, text);
    painter.restore();
}

// ---- Deferred labels ----

namespace {

// Box of a baseline-start label: (x, y - ascent, advance, height).
std::function<QRectF(const QString &, const QPointF &)> baselineBox(const QFont &font) {
    return [font](const QString &text, const QPointF &at) {
        const QFontMetricsF m(font);
        return QRectF(at.x(), at.y() - m.ascent(), m.horizontalAdvance(text), m.height());
    };
}

// Drawing of a baseline-start label in one font and colour, recorded under its kind.
std::function<void(QPainter &, const QString &, const QPointF &)>
baselineDrawer(SlopeCanvas *canvas, const QFont &font, const QColor &colour, const QString &kind) {
    return [canvas, font, colour, kind](QPainter &p, const QString &t, const QPointF &at) {
        p.save();
        p.setFont(font);
        p.setPen(colour);
        canvas->labelText(p, kind.toLatin1().constData(), at, t);
        p.restore();
    };
}

double intersectionArea(const QRectF &a, const QRectF &b) {
    const QRectF i = a.intersected(b);
    return i.isValid() ? i.width() * i.height() : 0.0;
}

double boxGap(const QRectF &a, const QRectF &b) {
    const double dx = std::max(0.0, std::max(a.left(), b.left()) - std::min(a.right(), b.right()));
    const double dy = std::max(0.0, std::max(a.top(), b.top()) - std::min(a.bottom(), b.bottom()));
    return std::hypot(dx, dy);
}

} // namespace

// The boxes placed so far in one paint. A box is tested only against the boxes filed in the
// widget cells that it (grown by the least gap) touches; boxes beyond the widget are filed in its
// border cells, so a cell's list is a superset of what can collide there. Kinds are compared as
// numbers handed out per paint, and a box apart from the tested one is told from the gap alone
// (see hitsApart). The plain reference tests every box by collidesPlainly.
class SlopeCanvas::PlacedBoxes {
public:
    explicit PlacedBoxes(const QSizeF &widget)
        : columns_(cellCount(widget.width())), rows_(cellCount(widget.height())) {
        cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    }

    // The number of a kind in this paint; a kind not placed yet gets one of its own.
    int kindNumber(const QString &kind) {
        const auto found = std::find(kinds_.begin(), kinds_.end(), kind);
        if (found != kinds_.end())
            return static_cast<int>(found - kinds_.begin());
        kinds_.push_back(kind);
        return static_cast<int>(kinds_.size()) - 1;
    }

    void add(const QRectF &box, int kind) {
        const int index = static_cast<int>(boxes_.size());
        boxes_.push_back({box, kind});
        if (!finite(box)) {
            anywhere_.push_back(index);
            return;
        }
        forCells(*this, box, [&](std::vector<int> &cell) { cell.push_back(index); });
        if (watch_.on)
            for (Cells &grid : grids_)
                mark(grid, box, kind == watch_.kind);
    }

    // From now on, answers cornerBlocked and surelyBlocked for boxes of the kind, height and least gap given,
    // and, when asked to keep cells, keeps cells of the area for such boxes with their top-left corner in a
    // cell; the boxes of the bands are tested along with the placed boxes, by area only.
    void watchCorners(int kind, double height, double minGap, const QRectF &area, std::vector<QRectF> bands,
                      bool keepCells) {
        watch_ = {};
        grids_.clear();
        bands_ = std::move(bands);
        watch_.kind = kind;
        watch_.height = height;
        watch_.minGap = minGap;
        if (!keepCells || !anywhere_.empty() || !(minGap > 0.0) || !(height > 0.0) || !finite(area))
            return;
        watch_.on = true;
        watch_.left = area.left();
        watch_.top = area.top();
        watch_.columns = std::max(1, static_cast<int>(std::ceil(area.width() / kCornerCell)));
        watch_.rows = std::max(1, static_cast<int>(std::ceil(area.height() / kCornerCell)));
        grid(0.0);
    }

    // collides(QRectF(corner, QSizeF(0, height)), kind, minGap) for the watched kind, height and gap. A box of
    // no width overlaps nothing by area (QRectF's & of it is empty), so it collides exactly when it lies
    // closer than minGap to a box of the kind. Most corners lie in a cell of the watched area that no box of
    // the kind reaches, or in one where a box of the kind meets every corner's box (gap 0); only the cells
    // along the rims of the boxes are asked box by box.
    bool cornerBlocked(QPointF corner) {
        const QRectF box(corner, QSizeF(0.0, watch_.height));
        switch (state(box.topLeft(), 0.0)) {
        case Free:
            return false;
        case Blocked:
            return true;
        default:
            return collides(box, watch_.kind, watch_.minGap);
        }
    }

    // True only where QRectF(topLeft, QSizeF(width, height)) collides (collides for the watched kind, height
    // and gap, or overlaps a band by 4 square pixels) because one box meets every such box with its corner
    // in the cell: one of the kind at all, or any box or band by at least that area. A false answer says
    // nothing.
    bool surelyBlocked(QPointF topLeft, double width) { return state(topLeft, width) == Blocked; }

    // Step b of placement: overlap of at least 4 square pixels with any placed box, or closer than
    // minGap to a placed box of the same kind.
    bool collides(const QRectF &box, int kind, double minGap) const {
        if (!finite(box))
            return collidesPlainly(box, kind, minGap);
        for (int index : anywhere_)
            if (hits(box, boxes_[static_cast<std::size_t>(index)], kind, minGap))
                return true;
        const bool upright = box.width() >= 0.0 && box.height() >= 0.0;
        const double grow = std::max(minGap, 0.0);
        bool hit = false;
        forCells(*this, box.adjusted(-grow, -grow, grow, grow), [&](const std::vector<int> &cell) {
            for (int index : cell) {
                if (hit)
                    return;
                const Placed &other = boxes_[static_cast<std::size_t>(index)];
                hit = upright && other.upright ? hitsApart(box, other, kind, minGap) : hits(box, other, kind, minGap);
            }
        });
        return hit;
    }

    // The reference: every placed box, each by the full test.
    bool collidesPlainly(const QRectF &box, int kind, double minGap) const {
        for (const Placed &other : boxes_)
            if (hits(box, other, kind, minGap))
                return true;
        return false;
    }

private:
    static constexpr double kCell = 32.0;
    struct Placed {
        Placed(const QRectF &b, int k) : box(b), kind(k), upright(b.width() >= 0.0 && b.height() >= 0.0) {}
        QRectF box;
        int kind;
        bool upright; // no negative width or height
    };

    static bool hits(const QRectF &box, const Placed &other, int kind, double minGap) {
        if (intersectionArea(box, other.box) >= 4.0)
            return true;
        return minGap > 0.0 && other.kind == kind && boxGap(box, other.box) < minGap;
    }

    // hits for two upright boxes, from their gaps along x and y as boxGap takes them. Boxes apart along
    // either have no intersection (QRectF's & is empty once one's left reaches the other's right), and
    // their distance is no less than either gap and is the one gap when the other is 0; so only two
    // boxes that touch need their intersection, and only boxes apart along both need the hypot.
    static bool hitsApart(const QRectF &box, const Placed &other, int kind, double minGap) {
        const QRectF &b = other.box;
        const double dx = std::max(0.0, std::max(box.left(), b.left()) - std::min(box.right(), b.right()));
        const double dy = std::max(0.0, std::max(box.top(), b.top()) - std::min(box.bottom(), b.bottom()));
        const bool near = minGap > 0.0 && other.kind == kind;
        if (dx == 0.0 && dy == 0.0)
            return near || intersectionArea(box, b) >= 4.0;
        if (!near || dx >= minGap || dy >= minGap)
            return false;
        if (dx == 0.0 || dy == 0.0)
            return dx + dy < minGap;
        return std::hypot(dx, dy) < minGap;
    }

    static int cellCount(double length) { return std::max(1, static_cast<int>(std::ceil(length / kCell))); }
    static bool finite(const QRectF &r) {
        return std::isfinite(r.left()) && std::isfinite(r.top()) && std::isfinite(r.right()) &&
               std::isfinite(r.bottom());
    }
    static int cellOf(double v, int count) {
        const double c = std::floor(v / kCell);
        return c < 0.0 ? 0 : c >= count - 1 ? count - 1 : static_cast<int>(c);
    }

    // Visits the cells of the rectangle's span, clamped to the grid.
    template <typename Self, typename Visit> static void forCells(Self &self, const QRectF &r, Visit visit) {
        const int c0 = cellOf(std::min(r.left(), r.right()), self.columns_);
        const int c1 = cellOf(std::max(r.left(), r.right()), self.columns_);
        const int r0 = cellOf(std::min(r.top(), r.bottom()), self.rows_);
        const int r1 = cellOf(std::max(r.top(), r.bottom()), self.rows_);
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                visit(self.cells_[static_cast<std::size_t>(y * self.columns_ + x)]);
    }

    // Cells of the watched area for boxes of one width: free where no box of the watched kind comes within the
    // least gap of any box with its corner in the cell, blocked where one meets every such box, reached between.
    static constexpr double kCornerCell = 2.0;
    static constexpr std::size_t kMostWidths = 8;
    enum : std::uint8_t { Free, Reached, Blocked, Unknown };
    struct Watch {
        bool on = false;
        int kind = -1;
        double height = 0.0, minGap = 0.0, left = 0.0, top = 0.0;
        int columns = 0, rows = 0;
    };
    struct Cells {
        double width;
        std::vector<std::uint8_t> cells; // row by row
    };

    // The cells for boxes of the width, built from the boxes of the kind placed so far; none beyond a few widths.
    Cells *grid(double width) {
        // A number asks for one width at its four places, and numbers of as many digits ask for the same.
        if (lastGrid_ < grids_.size() && grids_[lastGrid_].width == width)
            return &grids_[lastGrid_];
        for (std::size_t k = 0; k < grids_.size(); ++k)
            if (grids_[k].width == width) {
                lastGrid_ = k;
                return &grids_[k];
            }
        if (!watch_.on || grids_.size() >= kMostWidths)
            return nullptr;
        lastGrid_ = grids_.size();
        grids_.push_back(
            {width, std::vector<std::uint8_t>(
                        static_cast<std::size_t>(watch_.columns) * static_cast<std::size_t>(watch_.rows), Free)});
        for (const Placed &placed : boxes_)
            if (watch_.on)
                mark(grids_.back(), placed.box, placed.kind == watch_.kind);
        for (const QRectF &band : bands_)
            if (watch_.on)
                mark(grids_.back(), band, false);
        return watch_.on ? &grids_.back() : nullptr;
    }

    std::uint8_t state(QPointF topLeft, double width) {
        const Cells *g = grid(width);
        if (!g || !watch_.on)
            return Unknown;
        // The cell's column is the floor of i, which lies in [0, columns) exactly when i does (a whole number of
        // columns); there the conversion is the floor. So for the row.
        const double i = (topLeft.x() - watch_.left) / kCornerCell;
        const double j = (topLeft.y() - watch_.top) / kCornerCell;
        if (!(i >= 0.0 && i < watch_.columns && j >= 0.0 && j < watch_.rows))
            return Unknown;
        return g->cells[static_cast<std::size_t>(j) * static_cast<std::size_t>(watch_.columns) +
                        static_cast<std::size_t>(i)];
    }

    // Marks the cells as a box leaves them. One of the watched kind: reached where some box with its corner in
    // the cell may lie within the least gap of it, blocked where every such box meets it. Any other box (only
    // for boxes of some width): blocked where every such box overlaps it by 4 square pixels; an overlap's
    // width is least at one end of the cell's span of corners, and so is its height. The cells keep a margin
    // far beyond the rounding of a corner's cell, of a box's right and bottom and of an overlap.
    void mark(Cells &grid, const QRectF &box, bool ofKind) {
        const bool upright = finite(box) && box.width() >= 0.0 && box.height() >= 0.0;
        if (!ofKind) {
            if (upright && grid.width > 0.0)
                markOverlaps(grid, box);
            return;
        }
        if (!upright) {
            watch_.on = false;
            return;
        }
        constexpr double e = 1e-6;
        const double s = kCornerCell;
        const double w = grid.width, h = watch_.height, gap = watch_.minGap;
        auto span = [](double low, double high, double origin, int count) {
            const double first = std::floor((low - origin) / kCornerCell) - 1.0;
            const double last = std::floor((high - origin) / kCornerCell) + 1.0;
            return std::make_pair(static_cast<int>(std::clamp(first, 0.0, count - 1.0)),
                                  static_cast<int>(std::clamp(last, 0.0, count - 1.0)));
        };
        // A box with its corner at c lies at least box.left() - (c.x + w) from the box, and so on round it.
        const double reachLeft = box.left() - w - gap - e, reachRight = box.right() + gap + e;
        const double reachTop = box.top() - h - gap - e, reachBottom = box.bottom() + gap + e;
        if (reachRight < watch_.left || reachBottom < watch_.top || reachLeft > watch_.left + s * watch_.columns ||
            reachTop > watch_.top + s * watch_.rows)
            return;
        const auto [c0, c1] = span(reachLeft, reachRight, watch_.left, watch_.columns);
        const auto [r0, r1] = span(reachTop, reachBottom, watch_.top, watch_.rows);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                std::uint8_t &cell = grid.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(watch_.columns) +
                                                static_cast<std::size_t>(c)];
                if (cell == Blocked)
                    continue;
                // Every corner of the cell with its box's span meeting the box's along x and along y.
                const double x0 = watch_.left + c * s, y0 = watch_.top + r * s;
                const bool met = x0 - e >= box.left() - w + e && x0 + s + e <= box.right() &&
                                 y0 - e >= box.top() - h + e && y0 + s + e <= box.bottom();
                cell = met ? Blocked : Reached;
            }
    }

    void markOverlaps(Cells &grid, const QRectF &box) {
        constexpr double e = 1e-6;
        const double s = kCornerCell;
        const double w = grid.width, h = watch_.height;
        auto overlap = [](double corner, double length, double low, double high) {
            return std::min(corner + length, high) - std::max(corner, low);
        };
        const double first = std::floor((box.left() - w - watch_.left) / s),
                     last = std::floor((box.right() - watch_.left) / s);
        const double top = std::floor((box.top() - h - watch_.top) / s),
                     bottom = std::floor((box.bottom() - watch_.top) / s);
        if (last < 0.0 || bottom < 0.0 || first >= watch_.columns || top >= watch_.rows)
            return;
        const int c0 = static_cast<int>(std::max(first, 0.0)),
                  c1 = static_cast<int>(std::min(last, watch_.columns - 1.0));
        const int r0 = static_cast<int>(std::max(top, 0.0)), r1 = static_cast<int>(std::min(bottom, watch_.rows - 1.0));
        for (int r = r0; r <= r1; ++r) {
            const double y0 = watch_.top + r * s;
            const double height =
                std::min(overlap(y0 - e, h, box.top(), box.bottom()), overlap(y0 + s + e, h, box.top(), box.bottom()));
            if (!(height > 0.0))
                continue;
            for (int c = c0; c <= c1; ++c) {
                const double x0 = watch_.left + c * s;
                const double width = std::min(overlap(x0 - e, w, box.left(), box.right()),
                                              overlap(x0 + s + e, w, box.left(), box.right()));
                if (width > 0.0 && width * height >= 4.0 + e)
                    grid.cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(watch_.columns) +
                               static_cast<std::size_t>(c)] = Blocked;
            }
        }
    }

    int columns_;
    int rows_;
    Watch watch_;
    std::vector<Cells> grids_;
    std::size_t lastGrid_ = 0; // the grid asked for last
    std::vector<QRectF> bands_;
    std::vector<QString> kinds_;
    std::vector<Placed> boxes_;
    std::vector<std::vector<int>> cells_;
    std::vector<int> anywhere_; // boxes without finite corners, tested everywhere
};

namespace {

// Draws a point number with its baseline starting at the position, as the point-number label does.
void drawPointNumber(SlopeCanvas &canvas, QPainter &painter, const QFont &font, bool dark, const QString &text,
                     const QPointF &at) {
    painter.save();
    painter.setFont(font);
    if (dark) {
        painter.setPen(QColor(0, 0, 0));
        for (const QPointF offset : {QPointF(-1, -1), QPointF(1, -1), QPointF(-1, 1), QPointF(1, 1)})
            painter.drawText(at + offset, text);
        painter.setPen(QColor(255, 255, 255));
    } else {
        painter.setPen(QColor(60, 60, 60));
    }
    canvas.labelText(painter, "point number", at, text);
    painter.restore();
}

} // namespace

void SlopeCanvas::deferPlainLabel(QPainter &painter, const char *kind, const QString &text, QPointF anchor,
                                  const QColor &colour) {
    const QFont font = familyFont(painter.font(), 8.0);
    const QFontMetricsF m(font);
    const double hp = m.height() + 2.0;
    const double w = m.horizontalAdvance(text) + 8.0;
    PendingLabel label;
    label.priority = 2;
    label.kind = QString::fromLatin1(kind);
    label.text = text;
    label.candidates.push_back(anchor);
    for (int i = 1; i <= 3; ++i) {
        const double up = i * hp, side = (i - 1) * hp;
        for (const QPointF d :
             {QPointF(0, up), QPointF(0, -up), QPointF(-w, side), QPointF(w, side), QPointF(-w, -side),
              QPointF(w, -side), QPointF(-w, up), QPointF(w, up), QPointF(-w, -up), QPointF(w, -up)})
            label.candidates.push_back(anchor + d);
    }
    label.boxAt = baselineBox(font);
    label.drawAt = baselineDrawer(this, font, colour, label.kind);
    label.forced = true;
    pendingLabels.push_back(std::move(label));
}

void SlopeCanvas::queueLoadLabel(QPointF anchor, const QString &text, const QColor &colour) {
    const QFont font = familyFont(this->font(), 8.0);
    const QFontMetricsF m(font);
    const double h = m.height();
    const double adv = m.horizontalAdvance(text);
    PendingLabel label;
    label.priority = 2;
    label.kind = QStringLiteral("load");
    label.text = text;
    label.candidates = {anchor, anchor - QPointF(0, h), anchor - QPointF(adv + 6.0, 0), anchor + QPointF(adv + 6.0, 0),
                        anchor - QPointF(0, 2.0 * h)};
    label.boxAt = baselineBox(font);
    label.drawAt = baselineDrawer(this, font, colour, label.kind);
    label.forced = true;
    pendingLabels.push_back(std::move(label));
}

void SlopeCanvas::queueCaseOverlayLabel(QPointF anchor, const QString &text, const QColor &colour) {
    const QFont font = familyFont(this->font(), 8.0);
    const QFontMetrics m(font);
    const double hh = m.height() + 2.0;
    const double adv = m.horizontalAdvance(text);
    const double a = (adv + 8.0) / 2.0;
    const double sx = anchor.x(), sy = anchor.y();
    PendingLabel label;
    label.priority = 2;
    label.kind = QStringLiteral("case overlay");
    label.text = text;
    label.candidates = {QPointF(sx, sy + 3 + hh / 2),         QPointF(sx, sy - 3 - hh / 2),
                        QPointF(sx - a - 6, sy + 3 + hh / 2), QPointF(sx + a + 6, sy + 3 + hh / 2),
                        QPointF(sx, sy + 6 + 1.5 * hh),       QPointF(sx, sy + 9 + 2.5 * hh)};
    label.boxAt = [font](const QString &t, const QPointF &at) {
        const QFontMetrics fm(font);
        const double w = fm.horizontalAdvance(t) + 8.0;
        const double h = fm.height() + 2.0;
        return QRectF(at.x() - w / 2.0, at.y() - h / 2.0, w, h);
    };
    auto boxAt = label.boxAt;
    label.drawAt = [this, font, colour, boxAt](QPainter &p, const QString &t, const QPointF &at) {
        p.save();
        p.setFont(font);
        const QRectF box = boxAt(t, at);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 215));
        p.drawRoundedRect(box, 2.0, 2.0);
        p.setPen(colour);
        labelText(p, "case overlay", box, Qt::AlignCenter, t);
        p.restore();
    };
    label.forced = true;
    pendingLabels.push_back(std::move(label));
}

// The plain reference of the point numbers: a pending label for each point in view. The paint places the numbers
// straight from the points (placePendingLabels): a pending label for each of the hundreds of thousands of points of
// a surveyed line costs more than placing it.
void SlopeCanvas::queuePointNumbersPlain() {
    if (!viewGroupOn(PointNumbers) || scene_.points.empty())
        return;
    const QFont font = familyFont(this->font(), 8.0);
    const QFontMetricsF m(font);
    const bool dark = soilPalette_.dark;
    // A number can only be drawn beside a point in view: a surveyed ground line of many points
    // zoomed in must not queue a label for each of them.
    const QRectF inView = QRectF(rect()).adjusted(-1.0, -1.0, 1.0, 1.0);
    for (std::size_t k = 0; k < scene_.points.size(); ++k) {
        const QPointF p = screenPoint(scene_.points[k]);
        if (!inView.contains(p))
            continue;
        const QString text = QString::number(scene_.pointIds[k]);
        const double adv = m.horizontalAdvance(text);
        PendingLabel label;
        label.priority = 3;
        label.kind = QStringLiteral("point number");
        label.text = text;
        label.candidates = {p + QPointF(6, -6), p + QPointF(-6 - adv, -6), p + QPointF(6, 6 + m.ascent()),
                            p + QPointF(-6 - adv, 6 + m.ascent())};
        // baselineBox, with the number's advance taken once: a surveyed ground line queues a
        // label per point, and each is tried at several places.
        label.boxAt = [font, text, adv, ascent = m.ascent(), height = m.height()](const QString &t, const QPointF &at) {
            const double width = t == text ? adv : QFontMetricsF(font).horizontalAdvance(t);
            return QRectF(at.x(), at.y() - ascent, width, height);
        };
        label.drawAt = [this, font, dark](QPainter &painter, const QString &t, const QPointF &at) {
            drawPointNumber(*this, painter, font, dark, t, at);
        };
        label.forced = false;
        label.reportText = tr("Point %1").arg(text);
        label.anchor = p;
        label.minGapSameKind = 0.3 * m.height();
        pendingLabels.push_back(std::move(label));
    }
}

void SlopeCanvas::queueRegionNames(QPointF (*pole)(const QPolygonF &)) {
    painted_.regionLabelBoxes.clear();
    painted_.regionLabelRegions.clear();
    if (!viewGroupOn(RegionNames) || !scene_.regionLabelsVisible || !view_.regionsMode || scene_.regionLabels.isEmpty())
        return;
    const QFont font = familyFont(this->font(), 9.0, QFont::Bold);
    const tarvelo::SoilPalette &palette = soilPalette_;
    const bool dark = palette.dark;
    const QColor textColour = QColor::fromRgb(palette.labelColor);
    auto boxAt = [font](const QString &t, const QPointF &at) {
        const QRect r = QFontMetrics(font).boundingRect(t);
        const double w = r.width() + 8.0, h = r.height() + 4.0;
        return QRectF(at.x() - w / 2.0, at.y() - h / 2.0, w, h);
    };
    const int count = std::min<int>(scene_.regionLabels.size(), static_cast<int>(scene_.regionOutlines.size()));
    for (int r = 0; r < count; ++r) {
        const QString &name = scene_.regionLabels[r];
        const PointList &outline = scene_.regionOutlines[static_cast<std::size_t>(r)];
        if (name.isEmpty() || outline.size() < 3 || regionHidden(r))
            continue;
        const QPointF centroidWorld = polygonCentroid(outline);
        const QPointF centroid = worldToScreen(centroidWorld.x(), centroidWorld.y());
        std::optional<QPointF> offset;
        if (editing_.labelMoveRegion == r)
            offset = editing_.labelMovePos - centroidWorld;
        else if (r < static_cast<int>(scene_.regionLabelOffsets.size()) &&
                 scene_.regionLabelOffsets[static_cast<std::size_t>(r)])
            offset = QPointF(scene_.regionLabelOffsets[static_cast<std::size_t>(r)]->first,
                             scene_.regionLabelOffsets[static_cast<std::size_t>(r)]->second);

        PendingLabel label;
        label.priority = 1;
        label.kind = QStringLiteral("region name");
        label.text = name;
        QString digits;
        for (const QChar c : name)
            if (c.category() == QChar::Number_DecimalDigit)
                digits += c;
        if (!digits.isEmpty() && digits != name)
            label.shortText = digits;
        const QPolygonF polygon = screenPolyline(outline);
        if (offset) {
            const QPointF w = centroidWorld + *offset;
            label.candidates = {worldToScreen(w.x(), w.y())};
            label.forced = true;
        } else {
            label.candidates = {centroid, pole(polygon)};
            label.keepInside = polygon;
            label.forced = false;
        }
        label.boxAt = boxAt;
        label.reportText = name;
        label.anchor = centroid;
        const bool userPlaced = offset.has_value();
        label.drawAt = [this, font, dark, textColour, boxAt, r, userPlaced, centroid](QPainter &p, const QString &t,
                                                                                      const QPointF &at) {
            const QRectF box = boxAt(t, at);
            painted_.regionLabelBoxes.push_back(box);
            painted_.regionLabelRegions.push_back(r);
            p.save();
            p.setFont(font);
            if (userPlaced && !box.contains(centroid)) {
                // Leader from the box border back to the region it names.
                const QLineF toAnchor(box.center(), centroid);
                QPointF start = box.center();
                const QLineF edges[4] = {
                    QLineF(box.topLeft(), box.topRight()), QLineF(box.topRight(), box.bottomRight()),
                    QLineF(box.bottomLeft(), box.bottomRight()), QLineF(box.topLeft(), box.bottomLeft())};
                for (const QLineF &edge : edges) {
                    QPointF hit;
                    if (toAnchor.intersects(edge, &hit) == QLineF::BoundedIntersection)
                        start = hit;
                }
                const QColor leader(50, 50, 55);
                p.setPen(QPen(leader, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
                p.drawLine(start, centroid);
                const QLineF back(centroid, start);
                if (back.length() > 1.0) {
                    QLineF one(centroid, start), two(centroid, start);
                    one.setLength(7.0);
                    two.setLength(7.0);
                    one.setAngle(back.angle() + 25.0);
                    two.setAngle(back.angle() - 25.0);
                    p.drawLine(one);
                    p.drawLine(two);
                    p.setBrush(leader);
                    p.drawPolygon(QPolygonF() << centroid << one.p2() << two.p2());
                }
            }
            p.setPen(Qt::NoPen);
            p.setBrush(dark ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 190));
            p.drawRoundedRect(box, 3.0, 3.0);
            p.setPen(textColour);
            labelText(p, "region name", box, Qt::AlignCenter, t);
            p.restore();
        };
        pendingLabels.push_back(std::move(label));
    }
}

void SlopeCanvas::placePendingLabels(QPainter &painter) {
    PlacedBoxes placed(QSizeF(width(), height()));
    std::vector<PendingLabel> queue = takePendingLabels(placed);
    // The point numbers come after every label of a lower or equal priority than theirs (3).
    const auto later = std::find_if(queue.begin(), queue.end(), [](const PendingLabel &l) { return l.priority > 3; });
    placeQueuedLabels(painter, placed, &PlacedBoxes::collides, queue.begin(), later);
    placePointNumbers(painter, placed);
    placeQueuedLabels(painter, placed, &PlacedBoxes::collides, later, queue.end());
    unplacedSpare_.clear();
}

// The plain reference: every pending label, the point numbers among them (queuePointNumbersPlain), tested against
// every placed box.
void SlopeCanvas::placePendingLabelsPlain(QPainter &painter) {
    PlacedBoxes placed(QSizeF(width(), height()));
    std::vector<PendingLabel> queue = takePendingLabels(placed);
    placeQueuedLabels(painter, placed, &PlacedBoxes::collidesPlainly, queue.begin(), queue.end());
    unplacedSpare_.clear();
}

// The pending labels in the order they are placed (by priority, the queue's order within one), the labels drawn
// already filed among the placed boxes.
std::vector<SlopeCanvas::PendingLabel> SlopeCanvas::takePendingLabels(PlacedBoxes &placed) {
    std::vector<PendingLabel> queue = std::move(pendingLabels);
    pendingLabels.clear();
    std::stable_sort(queue.begin(), queue.end(),
                     [](const PendingLabel &a, const PendingLabel &b) { return a.priority < b.priority; });
    for (const DrawnLabel &d : painted_.drawnLabels)
        placed.add(d.box, placed.kindNumber(d.kind));
    return queue;
}

// Whether a box overlaps an axis band by 4 square pixels or more.
static bool overAxisBands(const std::vector<QRectF> &bands, const QRectF &box) {
    for (const QRectF &band : bands)
        if (intersectionArea(box, band) >= 4.0)
            return true;
    return false;
}

// The point numbers of the points in view, in their order, placed by the rules of a pending
// point-number label (priority 3, not forced, no short text, avoiding the axes) after every
// label of a lower or equal priority. A number whose four places are surely taken (see
// PlacedBoxes::surelyBlocked), or whose four corners are all blocked already for a box of no
// width, is blocked for its own boxes as well (every box there contains that one and lies no
// farther from any other), so it is listed as unplaced without testing its boxes: at a far zoom
// of a surveyed line almost every number goes this way.
void SlopeCanvas::placePointNumbers(QPainter &painter, PlacedBoxes &placed) {
    const QRectF widgetRect(0.0, 0.0, width(), height());
    const std::vector<QRectF> bands = axisBands();
    auto overAxes = [&bands](const QRectF &box) { return overAxisBands(bands, box); };
    if (!viewGroupOn(PointNumbers) || scene_.points.empty())
        return;
    const QString kind = QStringLiteral("point number");
    const int kindNumber = placed.kindNumber(kind);
    const QFont font = familyFont(this->font(), 8.0);
    const QFontMetricsF m(font);
    const double ascent = m.ascent(), h = m.height(), minGap = 0.3 * m.height();
    const bool dark = soilPalette_.dark;
    // reportFormat.arg(text): when the format's one place marker is %1, the text between its two sides.
    const QString reportFormat = tr("Point %1");
    const qsizetype marker = reportFormat.indexOf(QLatin1String("%1"));
    const bool oneMarker = reportFormat.count(QLatin1Char('%')) == 1 && marker >= 0 &&
                           (marker + 2 == reportFormat.size() ||
                            (reportFormat[marker + 2].unicode() < 128 && !reportFormat[marker + 2].isDigit()));
    const QString before = reportFormat.left(marker), after = reportFormat.mid(marker + 2);
    // An unplaced number with its report text, in the text buffer of one of the last paint's unplaced labels
    // while there are any: the same text, without a fresh string for each.
    std::size_t spareUsed = 0;
    auto listUnplaced = [&](const QString &text, QPointF anchor) {
        if (!oneMarker || spareUsed >= unplacedSpare_.size()) {
            painted_.unplacedLabels.push_back(
                {kind, oneMarker ? QString(before % text % after) : reportFormat.arg(text), anchor});
            return;
        }
        UnplacedLabel label = std::move(unplacedSpare_[spareUsed++]);
        label.kind = kind;
        // resize keeps the buffer where it is not shared and holds the text.
        label.text.resize(before.size() + text.size() + after.size());
        QChar *out = label.text.data();
        out = std::copy_n(before.constData(), before.size(), out);
        out = std::copy_n(text.constData(), text.size(), out);
        std::copy_n(after.constData(), after.size(), out);
        label.anchor = anchor;
        painted_.unplacedLabels.push_back(std::move(label));
    };
    auto collides = [&](const QRectF &box) { return placed.collides(box, kindNumber, minGap) || overAxes(box); };
    // A box of no width overlaps no axis band by area: only the placed numbers can block it. The cells
    // cost more than they save until the points crowd.
    placed.watchCorners(kindNumber, h, minGap, QRectF(rect()).adjusted(-32.0, -32.0, 32.0, 32.0), bands,
                        scene_.points.size() >= 1000);
    auto blockedAt = [&](QPointF corner) { return placed.cornerBlocked(corner); };
    canvaspaint::NumberAdvance advance(m);
    // Only a number drawn is copied into a string of its own (and the report text of one left out is its own
    // string).
    canvaspaint::NumberText numberText;
    const canvaspaint::PointWithin inView(QRectF(rect()).adjusted(-1.0, -1.0, 1.0, 1.0));
    const ScreenMapping toScreen = screenMapping();
    for (std::size_t k = 0; k < scene_.points.size(); ++k) {
        const QPointF p = toScreen(scene_.points[k]);
        if (!inView.contains(p))
            continue;
        const QString text = numberText(scene_.pointIds[k]);
        const double adv = advance(text);
        const QPointF candidates[4] = {p + QPointF(6, -6), p + QPointF(-6 - adv, -6), p + QPointF(6, 6 + ascent),
                                       p + QPointF(-6 - adv, 6 + ascent)};
        auto boxAt = [&](const QPointF &at) { return QRectF(at.x(), at.y() - ascent, adv, h); };
        // A number met at all four places by a placed number, or overlapped there by another box or an axis
        // band, has no place, as the tests below find.
        bool taken[4];
        for (int c = 0; c < 4; ++c)
            taken[c] = placed.surelyBlocked(boxAt(candidates[c]).topLeft(), adv);
        const bool met = taken[0] && taken[1] && taken[2] && taken[3];
        const bool blocked =
            met || (blockedAt(p + QPointF(6.0, -6.0 - ascent)) && blockedAt(p + QPointF(-6.0, -6.0 - ascent)) &&
                    blockedAt(p + QPointF(6.0, 6.0)) && blockedAt(p + QPointF(-6.0, 6.0)));
        if (!blocked) {
            // The places in order, each inside the widget, would ask the first place again only after it
            // collided: they start at the second. A place surely taken collides.
            std::optional<QPointF> winner;
            if (!taken[0] && !collides(boxAt(candidates[0])))
                winner = candidates[0];
            for (int c = 1; c < 4 && !winner; ++c)
                if (!taken[c] && widgetRect.contains(boxAt(candidates[c])) && !collides(boxAt(candidates[c])))
                    winner = candidates[c];
            if (winner) {
                drawPointNumber(*this, painter, font, dark, QString(text.unicode(), text.size()), *winner);
                placed.add(boxAt(*winner), kindNumber);
                continue;
            }
        }
        listUnplaced(text, p);
    }
    unplacedSpare_.clear();
}

// collidesWith: how a label's box is tested against the placed boxes.
void SlopeCanvas::placeQueuedLabels(QPainter &painter, PlacedBoxes &placed, BoxesCollide collidesWith,
                                    std::vector<PendingLabel>::iterator first,
                                    std::vector<PendingLabel>::iterator last) {
    const QRectF widgetRect(0.0, 0.0, width(), height());
    const std::vector<QRectF> bands = axisBands();
    auto overAxes = [&bands](const QRectF &box) { return overAxisBands(bands, box); };
    for (; first != last; ++first) {
        PendingLabel &label = *first;
        if (label.candidates.empty())
            continue;
        const bool avoidsAxes =
            label.kind == QLatin1String("point number") || label.kind == QLatin1String("region name");
        const int kindNumber = placed.kindNumber(label.kind);
        auto collides = [&](const QRectF &box, bool withAxes) {
            return (placed.*collidesWith)(box, kindNumber, label.minGapSameKind) ||
                   (withAxes && avoidsAxes && overAxes(box));
        };
        auto acceptable = [&](const QRectF &box, bool withAxes) {
            if (!widgetRect.contains(box))
                return false;
            if (!label.keepInside.isEmpty())
                for (const QPointF &corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
                    if (!label.keepInside.containsPoint(corner, Qt::WindingFill))
                        return false;
            return !collides(box, withAxes);
        };

        std::optional<std::pair<QString, QPointF>> winner;
        if (!collides(label.boxAt(label.text, label.candidates.front()), true))
            winner = std::make_pair(label.text, label.candidates.front());
        if (!winner) {
            QStringList texts{label.text};
            if (!label.shortText.isEmpty())
                texts << label.shortText;
            for (const QString &t : texts) {
                for (const QPointF &c : label.candidates)
                    if (acceptable(label.boxAt(t, c), true)) {
                        winner = std::make_pair(t, c);
                        break;
                    }
                if (winner)
                    break;
            }
        }
        if (!winner && !label.forced) {
            painted_.unplacedLabels.push_back(
                {label.kind, label.reportText.isEmpty() ? label.text : label.reportText, label.anchor});
            continue;
        }
        if (!winner && avoidsAxes)
            for (const QPointF &c : label.candidates)
                if (acceptable(label.boxAt(label.text, c), false)) {
                    winner = std::make_pair(label.text, c);
                    break;
                }
        if (!winner)
            winner = std::make_pair(label.text, label.candidates.front());
        label.drawAt(painter, winner->first, winner->second);
        placed.add(label.boxAt(winner->first, winner->second), kindNumber);
    }
}

// ---- Geometry of labels ----

std::vector<QRectF> SlopeCanvas::regionCaptionBoxes() const {
    std::vector<QRectF> boxes;
    if (!scene_.regionLabelsVisible || !view_.regionsMode || scene_.regionLabels.isEmpty())
        return boxes;
    const QFontMetrics m(familyFont(font(), 9.0, QFont::Bold));
    const int count = std::min<int>(scene_.regionLabels.size(), static_cast<int>(scene_.regionOutlines.size()));
    for (int r = 0; r < count; ++r) {
        const PointList &outline = scene_.regionOutlines[static_cast<std::size_t>(r)];
        if (scene_.regionLabels[r].isEmpty() || outline.size() < 3 || regionHidden(r))
            continue;
        const QRect tr = m.boundingRect(scene_.regionLabels[r]);
        const QPointF c = polygonCentroid(outline);
        const QPointF s = worldToScreen(c.x(), c.y());
        const double w = tr.width() + 8.0, h = tr.height() + 4.0;
        boxes.emplace_back(s.x() - w / 2.0, s.y() - h / 2.0, w, h);
    }
    return boxes;
}

int canvaspaint::windingCrossing(QPointF from, QPointF to, QPointF at) {
    // A level edge never counts (the scan-conversion rule); an edge counts from its lower end up to, not
    // including, its upper one, by its direction, where it crosses the level of at on at's left or at it.
    if (qFuzzyCompare(from.y(), to.y()))
        return 0;
    int direction = 1;
    if (to.y() < from.y()) {
        std::swap(from, to);
        direction = -1;
    }
    if (!(at.y() >= from.y() && at.y() < to.y()))
        return 0;
    const double x = from.x() + ((to.x() - from.x()) / (to.y() - from.y())) * (at.y() - from.y());
    return x <= at.x() ? direction : 0;
}

namespace {

// The edges of a closed outline (edge k runs from point k - 1 to point k, edge 0 from the last point) in a tree
// of boxes over runs of consecutive edges, halved down to a few edges a leaf. Neighbouring points of an outline
// lie near each other, so the boxes stay small, and a query opens only the boxes that can hold its answer.
class OutlineEdgeTree {
public:
    using SegmentDistance = double (*)(QPointF p, QPointF a, QPointF b);

    OutlineEdgeTree(const QPolygonF &polygon, double slack, SegmentDistance segmentDistance)
        : polygon_(polygon), n_(static_cast<int>(polygon.size())), slack_(slack), segmentDistance_(segmentDistance) {
        nodes_.reserve(static_cast<std::size_t>(4 * (n_ / kLeaf + 1)));
        nodes_.push_back({});
        build(0, 0, n_);
    }

    // The distance from p to the nearest edge, the least segmentDistance of every edge as a scan of them all
    // finds it; or, once some edge lies no farther than enough, that edge's distance. A box is passed over
    // when it lies farther than the nearest edge so far by more than the rounding (slack), and so is an edge
    // by its own box, so the nearest edge is never passed over.
    double distance(QPointF p, double enough) const {
        double d = 1e300;
        int stack[kStackDepth];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node &node = nodes_[static_cast<std::size_t>(stack[--top])];
            if (beyond(node.box, p, d))
                continue;
            if (node.child < 0) {
                for (int k = node.first; k < node.last; ++k) {
                    const QPointF a = start(k), b = polygon_[k];
                    const Box edge{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
                                   std::max(a.y(), b.y())};
                    if (beyond(edge, p, d))
                        continue;
                    d = std::min(d, segmentDistance_(p, a, b));
                    if (d <= enough)
                        return d;
                }
                continue;
            }
            // The nearer child is opened first: its edges shrink d soonest.
            const int near = node.child, far = node.child + 1;
            if (gap(nodes_[static_cast<std::size_t>(near)].box, p) <=
                gap(nodes_[static_cast<std::size_t>(far)].box, p)) {
                stack[top++] = far;
                stack[top++] = near;
            } else {
                stack[top++] = near;
                stack[top++] = far;
            }
        }
        return d;
    }

    // QPolygonF::containsPoint's winding rule, edge by edge through windingCrossing: an edge counts only
    // where at's height lies within its own (exactly so), and only from at's left or at it (within the
    // rounding of where it crosses at's level).
    bool windingContains(QPointF at) const {
        int winding = 0;
        int stack[kStackDepth];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node &node = nodes_[static_cast<std::size_t>(stack[--top])];
            if (at.y() < node.box.top || at.y() > node.box.bottom || node.box.left > at.x() + slack_)
                continue;
            if (node.child < 0) {
                for (int k = node.first; k < node.last; ++k)
                    winding += canvaspaint::windingCrossing(start(k), polygon_[k], at);
                continue;
            }
            stack[top++] = node.child;
            stack[top++] = node.child + 1;
        }
        return winding != 0;
    }

private:
    static constexpr int kLeaf = 8;
    static constexpr int kStackDepth = 128; // twice the tree's depth at most, for any int count of edges
    struct Box {
        double left, top, right, bottom;
    };
    struct Node {
        Box box;
        int first, last; // edges first .. last - 1
        int child;       // the first of two children (the second follows it), or -1 for a leaf
    };

    QPointF start(int k) const { return polygon_[k == 0 ? n_ - 1 : k - 1]; }

    // Squared distance from p to the box (0 inside it).
    static double gap(const Box &box, QPointF p) {
        const double dx = std::max({0.0, box.left - p.x(), p.x() - box.right});
        const double dy = std::max({0.0, box.top - p.y(), p.y() - box.bottom});
        return dx * dx + dy * dy;
    }
    bool beyond(const Box &box, QPointF p, double d) const { return gap(box, p) > (d + slack_) * (d + slack_); }

    void build(int index, int first, int last) {
        Node node{{1e300, 1e300, -1e300, -1e300}, first, last, -1};
        if (last - first <= kLeaf) {
            for (int k = first; k < last; ++k)
                for (const QPointF &p : {start(k), polygon_[k]}) {
                    node.box.left = std::min(node.box.left, p.x());
                    node.box.right = std::max(node.box.right, p.x());
                    node.box.top = std::min(node.box.top, p.y());
                    node.box.bottom = std::max(node.box.bottom, p.y());
                }
        } else {
            node.child = static_cast<int>(nodes_.size());
            nodes_.push_back({});
            nodes_.push_back({});
            const int middle = first + (last - first) / 2;
            build(node.child, first, middle);
            build(node.child + 1, middle, last);
            const Box &a = nodes_[static_cast<std::size_t>(node.child)].box;
            const Box &b = nodes_[static_cast<std::size_t>(node.child + 1)].box;
            node.box = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
        }
        nodes_[static_cast<std::size_t>(index)] = node;
    }

    const QPolygonF &polygon_;
    int n_;
    double slack_;
    SegmentDistance segmentDistance_;
    std::vector<Node> nodes_;
};

} // namespace

// The plain search's answer, with each sample's distance to the outline taken through the tree of its edges, and
// a sample left as soon as it is known to lie no farther from the outline than the best so far, which it then
// cannot replace. Only a sample that would replace the best is tested for being inside, where the plain search
// tests every sample first.
QPointF SlopeCanvas::poleOfInaccessibility(const QPolygonF &polygon) {
    const int n = polygon.size();
    if (n < 64)
        return poleOfInaccessibilityPlain(polygon);
    double scale = 1.0;
    for (const QPointF &p : polygon) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return poleOfInaccessibilityPlain(polygon);
        scale = std::max({scale, std::abs(p.x()), std::abs(p.y())});
    }
    // Far more than the rounding by which an edge's computed distance may fall short of its box's.
    const OutlineEdgeTree edges(polygon, 1e-9 * scale, &SlopeCanvas::distToSegmentPx);
    const QRectF bounds = polygon.boundingRect();
    QPointF best = bounds.center();
    double bestDistance = -1.0;
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) {
            const QPointF sample(bounds.x() + i * bounds.width() / 24.0, bounds.y() + j * bounds.height() / 24.0);
            const double d = edges.distance(sample, bestDistance);
            if (!(d > bestDistance) || !edges.windingContains(sample))
                continue;
            bestDistance = d;
            best = sample;
        }
    return best;
}
QPointF SlopeCanvas::poleOfInaccessibilityPlain(const QPolygonF &polygon) {
    const QRectF bounds = polygon.boundingRect();
    QPointF best = bounds.center();
    double bestDistance = -1.0;
    auto outlineDistance = [&polygon](QPointF p) {
        if (polygon.isEmpty())
            return 1e300;
        double d = 1e300;
        const int n = polygon.size();
        for (int k = 0; k < n; ++k) {
            const QPointF a = polygon[(k + n - 1) % n];
            const QPointF b = polygon[k];
            d = std::min(d, distToSegmentPx(p, a, b));
        }
        return d;
    };
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) {
            const QPointF sample(bounds.x() + i * bounds.width() / 24.0, bounds.y() + j * bounds.height() / 24.0);
            if (!polygon.containsPoint(sample, Qt::WindingFill))
                continue;
            const double d = outlineDistance(sample);
            if (d > bestDistance) {
                bestDistance = d;
                best = sample;
            }
        }
    return best;
}

bool SlopeCanvas::lineCrossesBox(const QLineF &line, const QRectF &box) {
    double t0 = 0.0, t1 = 1.0;
    const double x0 = line.x1(), y0 = line.y1();
    const double dx = line.dx(), dy = line.dy();
    auto clip = [&](double p, double q) {
        // p * t <= q keeps the part inside one side of a slab.
        if (p == 0.0)
            return q >= 0.0;
        const double t = q / p;
        if (p < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return true;
    };
    if (!clip(-dx, x0 - box.left()) || !clip(dx, box.left() + box.width() - x0) || !clip(-dy, y0 - box.top()) ||
        !clip(dy, box.top() + box.height() - y0))
        return false;
    return t1 > t0;
}
