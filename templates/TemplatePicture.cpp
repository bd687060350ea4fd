// The template picture: choosing the part of the section worth showing, fitting it into the
// widget, and drawing regions, water, loads, piles and the marks over them.
#include "templates/TemplatePicture.h"

#include "templates/TemplateDrawing.h"
#include "widgets/DisplayStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>

namespace tarvelo {

namespace {

const QColor kWaterAreaColor{0xb0, 0xd0, 0xf0};
const QColor kOutlineColor{0x46, 0x46, 0x46};
const QColor kWaterLineColor{0x1f, 0x5f, 0xbf};
const QColor kLoadLineColor{0xb0, 0x40, 0x9a};
const QColor kLoadFillColor{0xe6, 0xb3, 0xe0};
const QColor kPileColor{0x14, 0x14, 0x14};
const QColor kBorderColor{0xd0, 0xd4, 0xda};

QPen plainPen(const QColor &colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

// The number n of a region named "Foundation n" or "Layer n" (n > 0), else 0.
int layerNumber(const std::string &name) {
    std::string rest;
    for (const char *prefix : {"Foundation ", "Layer "}) {
        const std::string p(prefix);
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0) {
            rest = name.substr(p.size());
            break;
        }
    }
    // Nine digits at most, so the number always fits an int.
    if (rest.empty() || rest.size() > 9)
        return 0;
    int n = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

using PointMap = std::unordered_map<int, std::pair<double, double>>;

// Ids are looked up through this map rather than by position. If two points share an id, emplace
// keeps the first and drops the later one.
PointMap pointsById(const slope_stability::GeneratedSection &section) {
    PointMap map;
    for (const auto &p : section.points)
        map.emplace(p.id, std::make_pair(p.x, p.y));
    return map;
}

// Keeps a label of size (w, h) placed at (left, top) inside rect with 2 px to spare.
QRectF keptInside(double left, double top, double w, double h, const QRectF &rect) {
    // The right limit is applied before the left one, and the bottom before the top, so a label
    // too large for rect stays at the left or top edge and runs over the opposite side.
    if (left + w > rect.right() - 2)
        left = rect.right() - 2 - w;
    left = std::max(left, rect.left() + 2);
    if (top + h > rect.bottom() - 2)
        top = rect.bottom() - 2 - h;
    top = std::max(top, rect.top() + 2);
    return QRectF(left, top, w, h);
}

// A mark's text, written after every line and label box so that no later box covers it (stacked
// labels stand closer than a box is high).
struct PendingText {
    // The painter's full transform when the mark was drawn. Aligned texts carry their own shift
    // and rotation here, so the later text pass needs no knowledge of the mark's kind.
    QTransform transform;
    QRectF rect;
    QString text;
    QColor colour;
};

// Paints only the translucent white backing, 2 px larger than the label on each side, and queues
// the text. The save and restore pair keeps the caller's pen and brush for whatever it draws next.
void drawLabel(QPainter &painter, const QRectF &label, const QString &text, const QColor &colour,
               std::vector<PendingText> &texts) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawRect(label.adjusted(-2, -2, 2, 2));
    painter.restore();
    texts.push_back({painter.transform(), label, text, colour});
}

// Section coordinates to widget pixels. (x0, y0) is the window's lower left corner and lands on
// (ox, oy); y is subtracted because heights grow upwards in the section but downwards on the
// widget. With s = 10, ox = 84, oy = 300 and x0 = y0 = 0, the point (5, 2) lands on (134, 280).
struct Mapping {
    double ox = 0.0;
    double oy = 0.0;
    double s = 1.0;
    double x0 = 0.0;
    double y0 = 0.0;
    QPointF operator()(double x, double y) const { return QPointF(ox + (x - x0) * s, oy - (y - y0) * s); }
};

void drawMark(QPainter &painter, const TemplateMark &mark, const Mapping &map, double right, const QRectF &rect,
              const std::string &focusKey, std::vector<PendingText> &texts) {
    const bool hot = !focusKey.empty() && focusKey == mark.key;
    const QColor colour = hot ? kFocusColor : kMarkColor;
    const QPen pen = plainPen(colour, hot ? 1.8 : 1.0);
    const QPen extension = plainPen(colour, 0.6, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    QPointF a = map(mark.x1, mark.y1);
    QPointF b = map(mark.x2, mark.y2);
    // Ends outside the window are pulled to its edge so a dimension stays visible, with its text
    // unchanged. Aligned text is left out because moving its ends separately would change the
    // line's slope; its own case cuts it along the line instead.
    if (mark.kind != TemplateMark::AlignedText) {
        const auto hold = [&](QPointF &p) {
            // The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp requires. The min on the next line does the same for y.
            p.setX(std::clamp(p.x(), map.ox, std::max(map.ox, right)));
            p.setY(std::clamp(p.y(), std::min(rect.top() + 4, map.oy), map.oy));
        };
        hold(a);
        hold(b);
    }
    const QFontMetricsF metrics(painter.font());
    const double w = metrics.horizontalAdvance(mark.text) + 6;
    const double h = metrics.height() + 2;
    const double o = mark.offset;

    switch (mark.kind) {
    case TemplateMark::VerticalDimension: {
        // Offsets are pixels added after mapping, so they don't scale with the section. A positive
        // one moves the dimension line right, and dotted extension lines tie it back to the
        // measured points.
        const QPointF shift(o, 0);
        if (o != 0) {
            painter.setPen(extension);
            painter.drawLine(a, a + shift);
            painter.drawLine(b, b + shift);
            painter.setPen(pen);
        }
        const QPointF la = a + shift;
        const QPointF lb = b + shift;
        painter.drawLine(la, lb);
        arrowHead(painter, la, lb);
        arrowHead(painter, lb, la);
        const double midX = (a.x() + b.x()) / 2;
        const double midY = (la.y() + lb.y()) / 2;
        // The label goes on the far side of the dimension line from the measured points. With midX
        // = 200 and w = 40, an offset of 20 puts its left edge at 224, and an offset of -20 puts
        // it at 136, so it ends at 176, 4 px short of the line.
        const double left = o >= 0 ? midX + o + 4 : midX + o - 4 - w;
        drawLabel(painter, keptInside(left, midY - h / 2, w, h, rect), mark.text, colour, texts);
        break;
    }
    case TemplateMark::HorizontalDimension: {
        // Negated because widget y grows downwards: a positive offset lifts the dimension line and
        // puts its label above it, a negative one lowers both.
        const QPointF shift(0, -o);
        if (o != 0) {
            painter.setPen(extension);
            painter.drawLine(a, a + shift);
            painter.drawLine(b, b + shift);
            painter.setPen(pen);
        }
        const QPointF la = a + shift;
        const QPointF lb = b + shift;
        painter.drawLine(la, lb);
        arrowHead(painter, la, lb);
        arrowHead(painter, lb, la);
        const QPointF mid = (la + lb) / 2;
        const double top = (o >= 0 ? mid.y() - 2 - h : mid.y() + 2) + mark.shiftY;
        const QRectF label = keptInside(mid.x() + mark.shiftX - w / 2, top, w, h, rect);
        // A label moved sideways gets a thin leader from the line's middle to the nearest point of
        // its box. Clamping the middle to the box gives that point after keptInside has settled
        // the position. A shift in y alone draws no leader.
        if (mark.shiftX != 0) {
            const QPointF near(std::clamp(mid.x(), label.left(), label.right()),
                               std::clamp(mid.y(), label.top(), label.bottom()));
            painter.setPen(plainPen(colour, 0.6));
            painter.drawLine(mid, near);
            painter.setPen(pen);
        }
        drawLabel(painter, label, mark.text, colour, texts);
        break;
    }
    case TemplateMark::AlignedText: {
        // Ordering the ends left to right keeps the angle between -90 and 90 degrees, so the text
        // is never upside down. The cuts at the window edges below also rely on a being the left
        // end.
        if (a.x() > b.x())
            std::swap(a, b);
        if (b.x() < map.ox || a.x() > right)
            break;
        const auto yAt = [&](double x) {
            return b.x() == a.x() ? a.y() : a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x());
        };
        // Both cuts follow the line itself, so the slope holds and the text is centred on the
        // visible part. A line wholly outside the window has already left the case.
        if (a.x() < map.ox)
            a = QPointF(map.ox, yAt(map.ox));
        if (b.x() > right)
            b = QPointF(right, yAt(right));
        painter.save();
        painter.translate((a + b) / 2);
        painter.rotate(std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI);
        // In the rotated frame the line lies on y = 0. With h = 18, an offset of 4 puts the text
        // from -22 to -4, above the line; an offset of -4 starts it at 4, below the line.
        const double top = o > 0 ? -o - h : -o;
        texts.push_back({painter.transform(), QRectF(-w / 2, top, w, h), mark.text, colour});
        painter.restore();
        break;
    }
    case TemplateMark::LevelMark: {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The triangle's tip touches the level and its flat side lies 6 px above. The label then
        // goes towards the middle of the widget, where there is more room.
        painter.drawPolygon(QPolygonF({a, a + QPointF(-4, -6), a + QPointF(4, -6)}));
        painter.restore();
        const double left = a.x() <= rect.center().x() ? a.x() + 8 : a.x() - 8 - w;
        drawLabel(painter, keptInside(left, a.y() + 3, w, h, rect), mark.text, colour, texts);
        break;
    }
    case TemplateMark::Tag: {
        const QPointF centre = a + QPointF(mark.shiftX, -o);
        drawLabel(painter, keptInside(centre.x() - w / 2, centre.y() - h / 2, w, h, rect), mark.text, colour, texts);
        break;
    }
    default:
        break;
    }
}

} // namespace

// The ground is the highest region edge at x, found by walking each outline as a closed ring (the
// modulo joins the last point to the first). Where no edge spans x, the result is y_toe. Each call
// rebuilds the point map and visits all edges, which matters when calling it in a loop.
double groundAt(const slope_stability::GeneratedSection &section, double x) {
    const PointMap points = pointsById(section);
    bool found = false;
    double best = -std::numeric_limits<double>::infinity();
    for (const auto &region : section.regions) {
        const std::size_t n = region.point_ids.size();
        for (std::size_t i = 0; i < n; ++i) {
            const auto p = points.find(region.point_ids[i]);
            const auto q = points.find(region.point_ids[(i + 1) % n]);
            if (p == points.end() || q == points.end())
                continue;
            const auto [xa, ya] = p->second;
            const auto [xb, yb] = q->second;
            // A vertical edge has no single height at x and would divide by zero. Its end points
            // still count through the sloping or level edges that meet them, so at a vertical step
            // the higher side wins.
            if (std::abs(xb - xa) < 1e-12)
                continue;
            if (x < std::min(xa, xb) - 1e-9 || x > std::max(xa, xb) + 1e-9)
                continue;
            const double y = ya + (yb - ya) * (x - xa) / (xb - xa);
            best = found ? std::max(best, y) : y;
            found = true;
        }
    }
    return found ? best : section.y_toe;
}

// Works in section units: first the x range around the slope, then the y range, then a stretch
// towards the frame's aspect. The window stays within the model's side boundaries and doesn't go
// below its lowest point. An aspect of zero or less skips the stretch.
TemplateView viewFor(const slope_stability::GeneratedSection &section, double aspect) {
    const double xL = section.x_left;
    const double xR = section.x_right;

    // The points inside the model (not on its side boundaries) and the piles: the slope and what
    // stands on it.
    const double t = (1 + xR - xL) * 1e-6;
    double f = std::numeric_limits<double>::infinity();
    double e = -std::numeric_limits<double>::infinity();
    for (const auto &p : section.points) {
        if (p.x > xL + t && p.x < xR - t) {
            f = std::min(f, p.x);
            e = std::max(e, p.x);
        }
    }
    for (const auto &r : section.reinforcements) {
        f = std::min({f, r.x1, r.x2});
        e = std::max({e, r.x1, r.x2});
    }
    // With no inner points and no piles, f is still +infinity and e -infinity, so the whole width
    // is shown.
    if (!(f <= e)) {
        f = xL;
        e = xR;
    }

    // A low, wide section still shows a window about as wide as 1.5 times its relief.
    double top = -std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    for (const auto &p : section.points) {
        top = std::max(top, p.y);
        yMin = std::min(yMin, p.y);
    }
    double g = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= 40; ++i)
        g = std::min(g, groundAt(section, xL + i * (xR - xL) / 40));
    // Relief is the highest point less the lowest of 41 ground samples. With top = 10 and g = 4, h
    // is 9, so a slope from 20 to 22 is widened about its middle to 16.5 to 25.5, cut at the side
    // boundaries.
    const double h = top - g > 0 ? 1.5 * (top - g) : 0.0;
    if (h > e - f) {
        const double mid = (e + f) / 2;
        f = std::max(mid - h / 2, xL);
        e = std::min(mid + h / 2, xR);
    }
    const double margin = 0.18 * (e - f);
    TemplateView view;
    view.x0 = std::max(f - margin, xL);
    view.x1 = std::min(e + margin, xR);

    view.y1 = top;
    for (const auto &[x, y] : section.water_line)
        view.y1 = std::max(view.y1, y);
    // Sampled again because only the ground inside the chosen window should set the depth; lower
    // ground outside it is not drawn.
    double low = std::numeric_limits<double>::infinity();
    for (int j = 0; j <= 40; ++j)
        low = std::min(low, groundAt(section, view.x0 + j * (view.x1 - view.x0) / 40));
    double r = view.y1 - low;
    if (r > 1e-6) {
        // Leaves soil below the lowest visible ground: with y1 = 10 and low = 4, r is 6 and y0
        // becomes 0.4. The other branch gives flat ground a tiny height, so later steps don't work
        // with zero.
        view.y0 = low - 0.6 * r;
    } else {
        r = 1e-6;
        view.y0 = low - 6e-7;
    }

    // The upper part of the deepest numbered layer, so the layering reads.
    std::map<int, std::pair<double, double>> layerSpan; // n -> (top, bottom)
    const PointMap points = pointsById(section);
    // Regions and names are paired by index, so the shorter list sets the limit. Regions with the
    // same number share one span, even if one is a "Foundation" and the other a "Layer".
    const std::size_t named = std::min(section.regions.size(), section.region_names.size());
    for (std::size_t i = 0; i < named; ++i) {
        const int n = layerNumber(section.region_names[i]);
        if (n <= 0)
            continue;
        for (const int id : section.regions[i].point_ids) {
            const auto p = points.find(id);
            if (p == points.end())
                continue;
            const double y = p->second.second;
            auto it = layerSpan.find(n);
            if (it == layerSpan.end())
                layerSpan.emplace(n, std::make_pair(y, y));
            else
                it->second = {std::max(it->second.first, y), std::min(it->second.second, y)};
        }
    }
    // The map is sorted by number, so its last entry is the highest numbered layer, taken as the
    // deepest. If that spans 0 to -10, the window reaches down to at least -3.5. The min means
    // this step can only deepen the view.
    if (layerSpan.size() >= 2) {
        const auto &[topN, bottomN] = layerSpan.rbegin()->second;
        view.y0 = std::min(view.y0, topN - 0.35 * (topN - bottomN));
    }
    for (const auto &rf : section.reinforcements)
        view.y0 = std::min(view.y0, std::min(rf.y1, rf.y2) - 0.05 * r);
    view.y0 = std::max(view.y0, yMin);

    if (aspect > 0) {
        const double k = std::max(view.y1 - view.y0, 1e-6);
        const double w = view.x1 - view.x0;
        if (aspect > w / k) {
            // Widens evenly on both sides, up to the model's full width; what passes one boundary
            // is given to the other side. A window from 2 to 22 with k = 10 and aspect 3 grows by
            // 5 each way to -3 and 27, then becomes 0 to 30 when xL is 0 and xR is at least 30.
            const double grow = (std::min(k * aspect, xR - xL) - w) / 2;
            view.x0 -= grow;
            view.x1 += grow;
            if (view.x0 < xL) {
                view.x1 = std::min(view.x1 + (xL - view.x0), xR);
                view.x0 = xL;
            } else if (view.x1 > xR) {
                view.x0 = std::max(view.x0 - (view.x1 - xR), xL);
                view.x1 = xR;
            }
        } else {
            // A frame taller than the window is filled by reaching deeper, keeping the top fixed.
            // Where the model ends first, paintSection centres what is left.
            view.y0 = std::max(view.y1 - w / aspect, yMin);
        }
    }
    return view;
}

QColor greyed(const QColor &colour) {
    // The weights add up to 32, so the shift by 5 turns the sum back into 0 to 255. The water
    // colour (176, 208, 240) gives 6464 >> 5 = 202 before it is lightened.
    const int level = (11 * colour.red() + 16 * colour.green() + 5 * colour.blue()) >> 5;
    return QColor(level, level, level).lighter(115);
}

// Two strokes, 6 px back along the line and 3 px to each side, in the painter's current pen. Only
// the direction of from matters. Ends that coincide have no direction, so nothing is drawn and the
// division by length is avoided.
void arrowHead(QPainter &painter, const QPointF &tip, const QPointF &from) {
    const QPointF d = tip - from;
    const double length = std::hypot(d.x(), d.y());
    if (length < 1e-6)
        return;
    const QPointF u = d / length;
    const QPointF base = tip - 6 * u;
    const QPointF side = QPointF(-u.y(), u.x()) * 3;
    painter.drawLine(tip, base + side);
    painter.drawLine(tip, base - side);
}

void paintSection(QPainter &painter, const QRectF &rect, const slope_stability::GeneratedSection &section,
                  const std::vector<TemplateMark> &marks, const std::string &focusKey, bool grey) {
    // Room around the drawing for the labels when there are marks.
    const bool withMarks = !marks.empty();
    const double left = withMarks ? 84 : 6;
    const double right = withMarks ? 84 : 6;
    const double top = withMarks ? 96 : 10;
    const double bottom = withMarks ? 30 : 6;

    const double aw = std::max(rect.width() - left - right, 1.0);
    double ah = rect.height() - top - bottom;
    const double aspect = ah > 1 ? aw / ah : aw;
    ah = std::max(ah, 1.0);

    const TemplateView view = viewFor(section, aspect);
    const double wx = std::max(view.x1 - view.x0, 1e-6);
    const double wy = std::max(view.y1 - view.y0, 1e-6);
    Mapping map;
    // One scale for both axes keeps slope angles true. With aw = 600, ah = 300 and a 40 by 10
    // window, s is 15; the drawing is 150 px high and the spare 150 px is split evenly above and
    // below.
    map.s = std::min(aw / wx, ah / wy);
    map.ox = rect.left() + left + (aw - wx * map.s) / 2;
    map.oy = rect.top() + top + ah - (ah - wy * map.s) / 2;
    map.x0 = view.x0;
    map.y0 = view.y0;
    const double windowRight = map.ox + wx * map.s;

    const auto tone = [grey](const QColor &c) { return grey ? greyed(c) : c; };
    const PointMap points = pointsById(section);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The clip hides soil outside the window but runs up to the top of rect, so load arrows
    // standing above the highest ground still show. It is lifted by the restore before the marks,
    // which need the margins for their labels.
    painter.setClipRect(QRectF(QPointF(map.ox, rect.top()), QPointF(windowRight, map.oy)));

    // Open water: the regions drawn over it hide it wherever there is soil.
    if (section.water_line.size() >= 2) {
        double lowest = std::numeric_limits<double>::infinity();
        for (const auto &p : section.points)
            lowest = std::min(lowest, p.y);
        if (!std::isfinite(lowest))
            lowest = section.y_base;
        QPolygonF water;
        for (const auto &[x, y] : section.water_line)
            water << map(x, y);
        // Closes the water area down to the model's lowest point, going back from the last end to
        // the first so that the sides don't cross.
        water << map(section.water_line.back().first, lowest) << map(section.water_line.front().first, lowest);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone(kWaterAreaColor));
        painter.drawPolygon(water, Qt::OddEvenFill);
    }

    const SoilPalette &earth = soilPalettes().front();
    for (std::size_t i = 0; i < section.regions.size(); ++i) {
        QPolygonF outline;
        for (const int id : section.regions[i].point_ids) {
            const auto p = points.find(id);
            if (p != points.end())
                outline << map(p->second.first, p->second.second);
        }
        painter.setPen(plainPen(tone(kOutlineColor), 0.8));
        // The fill depends on the region's position in the list and repeats after twelve. The grey
        // picture uses the same fills, passed through greyed.
        painter.setBrush(tone(earth.fill(static_cast<int>(i % 12))));
        painter.drawPolygon(outline);
    }

    // The water line is drawn again after the soil, so it stays visible where regions have covered
    // the water area.
    if (section.water_line.size() >= 2) {
        QPolygonF line;
        for (const auto &[x, y] : section.water_line)
            line << map(x, y);
        painter.setPen(plainPen(tone(kWaterLineColor), 1.2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }

    const QPen loadPen = plainPen(tone(kLoadLineColor), 0.8);
    for (const auto &load : section.loads) {
        // The ground is read just inside each end of the load. At a vertical step, groundAt would
        // otherwise return the higher side even if the load stands on the lower one. The nudge of
        // 1e-6 is larger than the 1e-9 tolerance used there.
        const QPointF a = map(load.x_start, groundAt(section, load.x_start + 1e-6));
        const QPointF b = map(load.x_end, groundAt(section, load.x_end - 1e-6));
        const QPointF up(0, -9);
        painter.setPen(loadPen);
        painter.setBrush(tone(kLoadFillColor));
        painter.drawPolygon(QPolygonF({a, b, b + up, a + up}));
        // Arrows stand about 22 px apart at the inner divisions: a load 110 px wide has five parts
        // and four arrows. The minimum of two gives even a very narrow load one arrow.
        const int n = std::max(2, static_cast<int>(std::abs(b.x() - a.x()) / 22));
        for (int i = 1; i < n; ++i) {
            const QPointF foot = a + (b - a) * (static_cast<double>(i) / n);
            const QPointF tip = foot + QPointF(0, -1.5);
            const QPointF tail = foot + QPointF(0, -8);
            painter.drawLine(tail, tip);
            arrowHead(painter, tip, tail);
        }
    }

    painter.setPen(plainPen(tone(kPileColor), withMarks ? 1.8 : 1.2));
    for (const auto &r : section.reinforcements)
        painter.drawLine(map(r.x1, r.y1), map(r.x2, r.y2));
    painter.restore();

    if (grey || marks.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = painter.font();
    // Qt reports -1 for a font sized in pixels, so such a font also becomes 9 pt. The font must be
    // set before drawMark, which measures the labels with it.
    if (font.pointSizeF() < 9)
        font.setPointSizeF(9);
    painter.setFont(font);
    std::vector<PendingText> texts;
    for (const auto &mark : marks)
        drawMark(painter, mark, map, windowRight, rect, focusKey, texts);
    for (const PendingText &t : texts) {
        // Replaces the transform rather than adding to it, since the stored one is already
        // complete. The final restore brings back the caller's.
        painter.setTransform(t.transform);
        painter.setPen(t.colour);
        painter.drawText(t.rect, Qt::AlignCenter, t.text);
    }
    painter.restore();
}

TemplatePicture::TemplatePicture(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("templatePicture"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

TemplatePicture::~TemplatePicture() = default;

// Without a section, the marks are dropped and newMarks is ignored, but lastSection stays, so
// paintEvent can show the last good picture in grey.
void TemplatePicture::setSection(const std::optional<slope_stability::GeneratedSection> &built,
                                 std::vector<TemplateMark> newMarks, const QString &failure) {
    section = built;
    if (section) {
        lastSection = section;
        marks = std::move(newMarks);
    } else {
        marks.clear();
    }
    message = failure;
    update();
}

void TemplatePicture::setFocusKey(const std::string &key) {
    if (key == focusKey)
        return;
    focusKey = key;
    update();
}

QSize TemplatePicture::sizeHint() const {
    return QSize(620, 380);
}

QSize TemplatePicture::minimumSizeHint() const {
    return QSize(320, 220);
}

void TemplatePicture::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(kBorderColor, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1 px outline reaches one pixel beyond the rectangle's width and height, so it is shrunk to
    // keep the right and bottom borders in view.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRectF area(0, 0, width(), height());
    if (section)
        paintSection(painter, area, *section, marks, focusKey, false);
    else if (lastSection)
        paintSection(painter, area, *lastSection, {}, std::string(), true);
}

// Size is in logical pixels: 320 by 220 at a ratio of 1.5 gives a pixmap of 480 by 330. Setting
// the pixmap's ratio before the painter opens lets paintSection keep working in logical units. The
// negated test also turns a NaN ratio into 1.
QPixmap TemplatePicture::render(const slope_stability::GeneratedSection &section, QSize size, double ratio) {
    if (!(ratio > 0))
        ratio = 1;
    const auto device = [ratio](int logical) {
        const double v = std::round(logical * ratio);
        // Limited before the cast, because converting a double outside the range of int is
        // undefined.
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
    };
    QPixmap pixmap(device(size.width()), device(size.height()));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    paintSection(painter, QRectF(0, 0, size.width(), size.height()), section, {}, std::string(), false);
    return pixmap;
}

} // namespace tarvelo
