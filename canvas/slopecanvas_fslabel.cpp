// The outline of a slip circle's sliding mass, the slip style in force, and the critical F.S.
// label: placed at the first candidate box around its anchor that collides with nothing, else at
// the candidate with the lowest penalty, so that it keeps clear of the surfaces, the sliding
// mass, the search areas, the axes and the window's floating panels.
#include "canvas/SlopeCanvas.h"
#include "canvas/slopecanvas_paintutil.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

using namespace canvaspaint;

// Builds the world outline of a sliding mass, picks the slip style, and places and draws the
// critical F.S. label. slipOutline lists its points from left to right whichever side the analysis
// starts from; only the two named ends swap. drawCriticalFsLabel reads the outlines, mass and
// labels that earlier painting left in painted_, so it has to run after them. It turns these into
// paths and boxes, scores candidate positions against them and records the chosen box in painted_
// before drawing the text.
SlopeCanvas::SlipOutline SlopeCanvas::slipOutline(double xc, double yc, double r, std::pair<double, double> ends,
                                                  const std::optional<CrackFace> &crack, bool fromRight) const {
    const double a = ends.first, b = ends.second;
    auto arc = [&](double x) {
        // Takes the lower half of the circle: with centre (0, 10) and r = 5, x = 3 gives y = 6.
        // Rounding near the circle's edge can make the radicand slightly negative, and the centre
        // height then stands in for a NaN.
        const double radicand = r * r - (x - xc) * (x - xc);
        return WorldPoint(x, radicand < 0.0 ? yc : yc - std::sqrt(radicand));
    };
    SlipOutline out;
    // A crack on or outside either end is ignored, so a used one has arc left on both sides of it.
    out.crackUsed = crack && a < crack->x && crack->x < b;
    if (!out.crackUsed) {
        for (int i = 0; i <= 60; ++i)
            out.points.push_back(arc(a + i * (b - a) / 60.0));
    } else if (!fromRight) {
        // Starting from the left, the crack face replaces the arc between a and c. The arc begins
        // at i = 1 because the crack bottom already stands at x = c.
        const double c = crack->x;
        out.points.emplace_back(c, crack->yTop);
        out.points.emplace_back(c, crack->yBottom);
        for (int i = 1; i <= 60; ++i)
            out.points.push_back(arc(c + i * (b - c) / 60.0));
    } else {
        // The mirrored case: the arc stops at i = 59, one step short of the crack, and the face is
        // then climbed from bottom to top.
        const double c = crack->x;
        for (int i = 0; i <= 59; ++i)
            out.points.push_back(arc(a + i * (c - a) / 60.0));
        out.points.emplace_back(c, crack->yBottom);
        out.points.emplace_back(c, crack->yTop);
    }
    const WorldPoint left(a, groundElevationAt(a));
    const WorldPoint right(b, groundElevationAt(b));
    // The first end is on the side the analysis starts from, and a used crack moves it to the
    // crack top. With ends 10 and 40, a crack at 35 and a start from the right, the first end is
    // at x = 35 and the second at x = 10.
    out.firstEnd = fromRight ? right : left;
    out.secondEnd = fromRight ? left : right;
    if (out.crackUsed)
        out.firstEnd = WorldPoint(crack->x, crack->yTop);
    return out;
}

tarvelo::SlipStyle SlopeCanvas::slipStyle() const {
    if (results_.useSlipStyle)
        return slipStyle_;
    // A fixed look for when the results do not ask for the user's slip style; members not set here
    // keep their defaults.
    tarvelo::SlipStyle fixed;
    fixed.lineColor = QColor(200, 30, 30);
    fixed.halo = false;
    fixed.hatchColor = QColor(170, 40, 40);
    fixed.hatchPattern = 0;
    fixed.hatchOpacity = 43;
    return fixed;
}

void SlopeCanvas::drawCriticalFsLabel(QPainter &painter, const QPointF &anchor) {
    const int size = view_.paperSizing ? fsLabelStyle_.pictureSize : fsLabelStyle_.size;
    const bool withMethod = fsLabelStyle_.withMethod;
    const bool withBackground = fsLabelStyle_.withBackground;
    const QColor ink = fsLabelStyle_.colour;
    const int decimals = fsDecimals_;

    QFont big = painter.font();
    big.setPointSizeF(size);
    big.setWeight(QFont::Bold);
    QFont small = big;
    small.setPointSizeF(size * 0.55);
    const QFontMetricsF bigMetrics(big);
    const QFontMetricsF smallMetrics(small);
    const QString fsText = QStringLiteral("F.S.");
    const QString methodText = withMethod ? results_.criticalFsMethod : QString();
    const QString valueText = QStringLiteral(" = %1").arg(results_.criticalFs, 0, 'f', decimals);
    const double asc = bigMetrics.ascent();
    const double fsAdvance = bigMetrics.horizontalAdvance(fsText);
    const double methodAdvance = methodText.isEmpty() ? 0.0 : smallMetrics.horizontalAdvance(methodText);
    // The 8 is 4 of padding on either side, matching the text offset used when drawing.
    const double wb = fsAdvance + methodAdvance + bigMetrics.horizontalAdvance(valueText) + 8.0;
    // With a method name the bottom is set by the small text, whose baseline is lowered by 0.22 of
    // the ascent. An ascent of 20 and a small descent of 3 give 20 + 7.4 + 6 = 33.4. The 6 is 3
    // above and 3 below.
    const double hb =
        !methodText.isEmpty() ? asc + (smallMetrics.descent() + 0.22 * asc) + 6.0 : asc + bigMetrics.descent() + 6.0;

    // What the label must not cover.
    QPainterPath slipPaths;
    auto addPolyline = [&slipPaths](const QPolygonF &line) {
        if (line.size() >= 2)
            slipPaths.addPolygon(line); // open: a polygon added to a path is not closed
    };
    addPolyline(painted_.slipOutlinePx);
    // A slip surface that is not a circle is avoided only while it is being shown.
    if (!analysis_.circle && !results_.resultsHidden && viewGroupOn(SlipSurface))
        addPolyline(screenPolyline(analysis_.slipPolyline));
    for (const QPolygonF &outline : painted_.caseOutlinesPx)
        addPolyline(outline);
    QPainterPathStroker slipStroker;
    // Path intersection tests the enclosed area, so a bare open line would count the region it
    // bends around. The stroke limits the test to the line and 4 on either side.
    slipStroker.setWidth(8.0);
    const QPainterPath slipStroke = slipPaths.isEmpty() ? QPainterPath() : slipStroker.createStroke(slipPaths);
    QPainterPath massPath;
    if (!painted_.slidingMassPx.isEmpty()) {
        massPath.addPolygon(painted_.slidingMassPx);
        massPath.closeSubpath();
    }
    // The joint extent of the slip lines and the mass, used for candidates beside and below them;
    // it stays null when neither exists.
    QRectF reach;
    if (!slipStroke.isEmpty())
        reach = slipStroke.boundingRect();
    if (!massPath.isEmpty())
        reach = reach.isNull() ? massPath.boundingRect() : reach.united(massPath.boundingRect());

    QPainterPath areaPaths;
    // Screen y grows downwards, so yMax gives the top left corner.
    if (analysis_.gridBounds)
        areaPaths.addRect(QRectF(worldToScreen(analysis_.gridBounds->xMin, analysis_.gridBounds->yMax),
                                 worldToScreen(analysis_.gridBounds->xMax, analysis_.gridBounds->yMin)));
    if (analysis_.gridPolygon.size() > 2) {
        areaPaths.addPolygon(screenPolyline(analysis_.gridPolygon));
        areaPaths.closeSubpath();
    }
    for (const BlockGridOverlay &g : analysis_.blockGrids) {
        QPolygonF p;
        p << worldToScreen(g.originX, g.originY) << worldToScreen(g.originX + g.ux, g.originY + g.uy)
          << worldToScreen(g.originX + g.ux + g.vx, g.originY + g.uy + g.vy)
          << worldToScreen(g.originX + g.vx, g.originY + g.vy);
        areaPaths.addPolygon(p);
        areaPaths.closeSubpath();
    }
    QPainterPathStroker areaStroker;
    // Only the borders of the search areas count, so the label may stand inside one at no cost.
    areaStroker.setWidth(6.0);
    const QPainterPath areaStroke = areaPaths.isEmpty() ? QPainterPath() : areaStroker.createStroke(areaPaths);

    std::vector<QRectF> obstacles{QRectF(anchor.x() - 5.0, anchor.y() - 5.0, 10.0, 10.0)};
    // Floating panels matter only on screen, so a printed picture ignores them.
    if (!background_.printed)
        for (const QRectF &r : fsLabelKeepOut)
            obstacles.push_back(r.adjusted(-4.0, -4.0, 4.0, 4.0));
    for (const QRectF &band : axisBands())
        obstacles.push_back(band);
    // The moment axis's own caption sits right beside the anchor; covering it hides which cross
    // the value belongs to.
    for (const DrawnLabel &d : painted_.drawnLabels)
        if (d.kind == QLatin1String("moment axis"))
            obstacles.push_back(d.box);
    std::vector<QRectF> softBoxes;
    if (analysis_.gridBounds) {
        const QFontMetricsF captionMetrics(familyFont(painter.font(), 8.0));
        const QPointF p = worldToScreen(analysis_.gridBounds->xMin, analysis_.gridBounds->yMax);
        softBoxes.emplace_back(p.x() + 3.0, p.y() - 4.0 - captionMetrics.ascent(),
                               captionMetrics.horizontalAdvance(tr("Grid search area")), captionMetrics.height());
    }

    const double ax = anchor.x(), ay = anchor.y();
    const bool reachKnown = reach.width() > 0.0 && reach.height() > 0.0;
    struct Candidate {
        QPointF topLeft;
        double weight;
    };
    // Weights rank the positions and must stay in ascending order through the later additions,
    // because the search stops early. The first box is centred above the anchor: for anchor (200,
    // 100) and an 80 by 30 label its corner is (160, 62).
    std::vector<Candidate> candidates = {
        {{ax - wb / 2, ay - 8 - hb}, 0.0},     {{ax + 8, ay - 8 - hb}, 0.5},     {{ax - 8 - wb, ay - 8 - hb}, 0.5},
        {{ax - wb / 2, ay - 8 - 2 * hb}, 1.0}, {{ax + 8, ay - 8 - 2 * hb}, 1.0}, {{ax - 8 - wb, ay - 8 - 2 * hb}, 1.0},
        {{ax - wb / 2, ay - 8 - 3 * hb}, 1.5}, {{ax + 8, ay - hb / 2}, 2.0},     {{ax - 8 - wb, ay - hb / 2}, 2.0},
    };
    if (reachKnown) {
        candidates.push_back({{reach.right() + 8, ay - hb / 2}, 2.5});
        candidates.push_back({{reach.left() - 8 - wb, ay - hb / 2}, 2.5});
    }
    candidates.push_back({{ax - wb / 2, ay + 8}, 4.0});
    candidates.push_back({{ax + 8, ay + 8}, 4.5});
    candidates.push_back({{ax - 8 - wb, ay + 8}, 4.5});
    if (reachKnown)
        candidates.push_back({{ax - wb / 2, reach.bottom() + 8}, 5.0});

    const double w = width(), h = height();
    const bool sized = w > 0 && h > 0;
    const bool fits = sized && w >= wb && h >= hb;
    const QRectF widgetRect(0.0, 0.0, w, h);
    std::optional<QRectF> best;
    double bestScore = 0.0;
    for (const Candidate &c : candidates) {
        QPointF tl = c.topLeft;
        // std::clamp needs its lower bound not above the upper one, so a label larger than the
        // widget is left where it is. In a widget 800 wide, an 80 wide box at x = 760 moves to
        // 720.
        if (fits)
            tl = QPointF(std::clamp(tl.x(), 0.0, w - wb), std::clamp(tl.y(), 0.0, h - hb));
        const QRectF box(tl, QSizeF(wb, hb));
        double penalty = 0.0;
        if (sized && !widgetRect.contains(box))
            penalty += 1000.0;
        if ((!slipStroke.isEmpty() && slipStroke.intersects(box)) || (!massPath.isEmpty() && massPath.intersects(box)))
            penalty += 100.0;
        // Obstacles add up, so four of them at 120 outweigh touching the slip surface at 100.
        for (const QRectF &o : obstacles)
            if (o.intersects(box))
                penalty += 30.0;
        if (!areaStroke.isEmpty() && areaStroke.intersects(box))
            penalty += 3.0;
        for (const QRectF &s : softBoxes)
            if (s.intersects(box))
                penalty += 2.0;
        const double score = c.weight + penalty;
        // The strict comparison keeps the earlier candidate on a tie. A lightly penalised box can
        // still win: weight 0 with only the caption overlap scores 2.0 and beats a clear box of
        // weight 2.5.
        if (!best || score < bestScore) {
            best = box;
            bestScore = score;
        }
        // Later candidates weigh at least as much, so none can score lower than this clear one.
        if (penalty == 0.0)
            break;
    }
    // The candidate list starts with nine entries and the first one is accepted, so best holds a
    // value here.
    const QRectF box = *best;
    painted_.fsLabelBox = box;

    painter.save();
    if (withBackground) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 220));
        painter.drawRect(box);
    }
    painter.setPen(ink);
    // Text is placed by its baseline, hence the ascent on top of the 3 of padding.
    const QPointF p(box.x() + 4.0, box.y() + 3.0 + asc);
    painter.setFont(big);
    labelText(painter, "fs", p, fsText);
    if (!methodText.isEmpty()) {
        painter.setFont(small);
        labelText(painter, "fs", p + QPointF(fsAdvance, 0.22 * asc), methodText);
    }
    painter.setFont(big);
    // Returns to the main baseline after the lowered method name; without one, methodAdvance is
    // zero and the value follows directly.
    labelText(painter, "fs", p + QPointF(fsAdvance + methodAdvance, 0.0), valueText);
    painter.restore();
}
